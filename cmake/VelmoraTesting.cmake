# How tests are added: every ctest entry carries a label saying what kind of test it is, so
# that `ctest -L unit` is a quick run while working and scripts/test.sh still runs them all.
#
#   unit        the picture layer, the thumbnails, the tool and the source tree's structure,
#               on fixtures made in code: the quick run while working (`ctest -L unit -j2`)
#   corpus      the third-party test pictures in tests/data, whole suites at a time
#   exhaustive  sweeps over every size and kind against an independent reference
#   limits      hostile pictures at the real budget: up to a gigabyte and seconds each
#   style       every source in the house format (clang-format, one file at a time)
#   window      the windows, on Qt's offscreen platform or under Xvfb
#   fuzz-smoke  the libFuzzer targets' short runs under the sanitizers
#   install     installing, the Debian packages, the desktop entry
#   browser     pages checked in a real (headless) browser
#   asan        the figures, relays, sweep, arenas and engine under AddressSanitizer with
#               UndefinedBehaviorSanitizer, in a build of their own (tests/sanitizers)
#   tsan        the threaded ones of those under ThreadSanitizer, in another
#
# A folder of tests calls velmora_test_folder(LABEL) first: tests added there without a
# label of their own (a plain add_test or gtest_discover_tests) get LABEL when the folder
# ends, so a test added by hand is never left out of every labelled run.
# tests/build/check_test_catalogue.cmake fails for any test that still has no label or an
# unreadable name.

include(GoogleTest)

set(VELMORA_TEST_KINDS unit corpus exhaustive limits style window fuzz-smoke install browser asan tsan)

function(velmora_check_test_labels labels)
  if(NOT labels)
    message(FATAL_ERROR "a test needs a label: one of ${VELMORA_TEST_KINDS}")
  endif()
  foreach(label ${labels})
    if(NOT label IN_LIST VELMORA_TEST_KINDS)
      message(WARNING "test label '${label}' is none of ${VELMORA_TEST_KINDS}: add it to cmake/VelmoraTesting.cmake")
    endif()
  endforeach()
endfunction()

# velmora_test_folder(LABEL): the label of this folder's tests that name none.
function(velmora_test_folder label)
  velmora_check_test_labels("${label}")
  set(VELMORA_FOLDER_TEST_LABEL ${label} PARENT_SCOPE)
  # Deferred arguments are read when the call runs, in the folder's scope: the label is the
  # folder's variable then.
  cmake_language(DEFER CALL _velmora_label_unlabelled_tests)
endfunction()

# velmora_add_gtest(TARGET [LABELS label...] [PROPERTIES name value...] [gtest_discover_tests
# options...]): the ctest entries of one GoogleTest program, one per test case. Without
# LABELS the folder's label applies. Parameterised cases are named by the last argument of
# INSTANTIATE_TEST_SUITE_P only (no printed parameter values, which are bytes for a struct).
function(velmora_add_gtest target)
  set(flags NO_PRETTY_TYPES)
  set(values TEST_PREFIX TEST_SUFFIX WORKING_DIRECTORY TEST_LIST DISCOVERY_TIMEOUT XML_OUTPUT_DIR DISCOVERY_MODE)
  cmake_parse_arguments(PARSE_ARGV 1 arg "${flags}" "${values}" "LABELS;PROPERTIES;EXTRA_ARGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmora_add_gtest: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(labels ${arg_LABELS})
  if(NOT labels)
    set(labels ${VELMORA_FOLDER_TEST_LABEL})
  endif()
  velmora_check_test_labels("${labels}")
  set(forwarded)
  foreach(flag ${flags})
    if(arg_${flag})
      list(APPEND forwarded ${flag})
    endif()
  endforeach()
  foreach(value ${values})
    if(DEFINED arg_${value})
      list(APPEND forwarded ${value} "${arg_${value}}")
    endif()
  endforeach()
  if(NOT DEFINED arg_DISCOVERY_TIMEOUT)
    list(APPEND forwarded DISCOVERY_TIMEOUT 60)
  endif()
  if(DEFINED arg_EXTRA_ARGS)
    list(APPEND forwarded EXTRA_ARGS ${arg_EXTRA_ARGS})
  endif()
  # The discovery script takes the properties as one flat list: a list value keeps its
  # separators escaped.
  string(REPLACE ";" "\\;" labels "${labels}")
  gtest_discover_tests(${target} NO_PRETTY_VALUES ${forwarded} PROPERTIES LABELS "${labels}" ${arg_PROPERTIES})
  set_property(DIRECTORY APPEND PROPERTY VELMORA_LABELLED_GTESTS ${target})
endfunction()

# velmora_add_test(NAME name [LABELS label...] COMMAND command... [WORKING_DIRECTORY dir]):
# add_test with its labels; without LABELS the folder's label applies.
function(velmora_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;WORKING_DIRECTORY" "LABELS;COMMAND")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_COMMAND)
    message(FATAL_ERROR "velmora_add_test(NAME name [LABELS label...] COMMAND ... [WORKING_DIRECTORY dir])")
  endif()
  set(labels ${arg_LABELS})
  if(NOT labels)
    set(labels ${VELMORA_FOLDER_TEST_LABEL})
  endif()
  velmora_check_test_labels("${labels}")
  set(where)
  if(DEFINED arg_WORKING_DIRECTORY)
    set(where WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}")
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND} ${where})
  set_tests_properties(${arg_NAME} PROPERTIES LABELS "${labels}")
endfunction()

# Runs when the folder ends (deferred by velmora_test_folder).
function(_velmora_label_unlabelled_tests)
  set(label ${VELMORA_FOLDER_TEST_LABEL})
  # Tests added with add_test: their properties are known now.
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} LABELS labels)
    if(NOT labels)
      set_tests_properties(${test} PROPERTIES LABELS ${label})
    endif()
  endforeach()

  # GoogleTest programs discovered without velmora_add_gtest: their tests are known only
  # once the program is built, so a script that ctest reads after their lists labels them
  # then, unless the list already carries labels.
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  get_property(labelled DIRECTORY PROPERTY VELMORA_LABELLED_GTESTS)
  set(script "# Labels the tests of GoogleTest programs that were added without a label.\n")
  set(any FALSE)
  foreach(include ${includes})
    if(NOT include MATCHES "/([^/]+)\\[([0-9]+)\\]_include\\.cmake$")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    if(target IN_LIST labelled)
      continue()
    endif()
    string(REGEX REPLACE "_include\\.cmake$" "_tests.cmake" list_file "${include}")
    string(APPEND script
      "if(EXISTS [==[${list_file}]==] AND DEFINED [==[${target}_TESTS]==])\n"
      "  file(READ [==[${list_file}]==] velmora_listed)\n"
      "  if(NOT velmora_listed MATCHES \"PROPERTIES[^\\n]* LABELS \" AND NOT \"\${${target}_TESTS}\" STREQUAL \"\")\n"
      "    set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS ${label})\n"
      "  endif()\n"
      "endif()\n")
    set(any TRUE)
  endforeach()
  if(any)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/velmora_default_labels.cmake)
    file(WRITE ${file} "${script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endif()
endfunction()
