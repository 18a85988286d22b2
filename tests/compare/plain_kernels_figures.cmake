# The figures the tool prints are the same bytes with the plain kernels forced as with the
# kernels the processor chooses: --metrics and --sweep over copies of the corpora and of a
# demonstration picture large enough to be boxed (a 3000 x 2000 bitmap).
# Usage: cmake -DTOOL=velmora-thumbs -DDEMO=velmora-demo-picture -DCORPORA=tests/data
#              -DWORK=scratch-folder -P plain_kernels_figures.cmake
foreach(variable TOOL DEMO CORPORA WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "plain_kernels_figures: ${variable} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(corpus bmpsuite gif-test-suite jpeg pngsuite)
  file(COPY "${CORPORA}/${corpus}" DESTINATION "${WORK}")
endforeach()
execute_process(COMMAND "${DEMO}" "${WORK}/demo.bmp" 3000 2000 RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "plain_kernels_figures: the demonstration picture was not made")
endif()

# The tool's output with and without the plain kernels; a damaged file of a suite fails in both
# alike (exit status 1), and its message is part of the output compared.
function(run_both label)
  execute_process(COMMAND "${TOOL}" -q ${ARGN} OUTPUT_VARIABLE chosen ERROR_VARIABLE chosenErrors
                  RESULT_VARIABLE chosenStatus)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env VELMORA_PLAIN_KERNELS=1 "${TOOL}" -q ${ARGN}
                  OUTPUT_VARIABLE plain ERROR_VARIABLE plainErrors RESULT_VARIABLE plainStatus)
  string(REGEX MATCHALL "PSNR" figures "${chosen}")
  list(LENGTH figures count)
  if(count LESS 100)
    message(FATAL_ERROR "${label}: only ${count} figures printed:\n${chosen}${chosenErrors}")
  endif()
  if(NOT chosen STREQUAL plain OR NOT chosenErrors STREQUAL plainErrors OR NOT chosenStatus EQUAL plainStatus)
    file(WRITE "${WORK}/${label}-chosen.txt" "${chosen}${chosenErrors}status ${chosenStatus}\n")
    file(WRITE "${WORK}/${label}-plain.txt" "${plain}${plainErrors}status ${plainStatus}\n")
    message(FATAL_ERROR "${label}: the plain kernels print other figures: compare ${WORK}/${label}-chosen.txt "
                        "and ${WORK}/${label}-plain.txt")
  endif()
  message(STATUS "${label}: ${count} PSNR figures, the same bytes with the plain kernels")
endfunction()

run_both(metrics -r --metrics "${WORK}")
# A sweep writes nothing: it runs on the same copies, the thumbnails of --metrics left out.
file(GLOB_RECURSE thumbnails "${WORK}/thumb_*.png" "${WORK}/thumb1_*.png")
if(thumbnails)
  file(REMOVE ${thumbnails})
endif()
run_both(sweep -r --sweep 50:220:30 "${WORK}")
