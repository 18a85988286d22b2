# The picture library and the thumbnail library are made from the source lists that their
# folders declare. The fuzz build makes them a second time from the same lists, with
# sanitizers, so both builds always compile the same files with the same per-file options.

# The row relay (graphics/core/row_relay.h) takes rows on a thread of its own.
find_package(Threads REQUIRED)

# velmora_sources(PROPERTY file...): adds files of the calling folder to a list.
function(velmora_sources property)
  foreach(file ${ARGN})
    set_property(GLOBAL APPEND PROPERTY ${property} ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
endfunction()

# velmora_add_picture_libraries(SUFFIX): graphics${SUFFIX} and thumbnail${SUFFIX}.
function(velmora_add_picture_libraries suffix)
  get_property(graphics_sources GLOBAL PROPERTY VELMORA_GRAPHICS_SOURCES)
  get_property(thumbnail_sources GLOBAL PROPERTY VELMORA_THUMBNAIL_SOURCES)
  set(graphics velmora_graphics${suffix})
  set(thumbnail velmora_thumbnail${suffix})

  add_library(${graphics} STATIC ${graphics_sources})
  target_include_directories(${graphics} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${graphics} PUBLIC ZLIB::ZLIB JPEG::JPEG Threads::Threads)
  target_compile_options(${graphics} PRIVATE ${VELMORA_WARNINGS})
  # Exact rounding: the resampler is never built with fast-math or fused multiply-adds, in
  # any build of it (tests/build/exactness_flags checks the compile commands).
  set_source_files_properties(${PROJECT_SOURCE_DIR}/graphics/draw/resample.cpp
    TARGET_DIRECTORY ${graphics} PROPERTIES COMPILE_OPTIONS "-ffp-contract=off;-fno-fast-math")

  add_library(${thumbnail} STATIC ${thumbnail_sources})
  target_include_directories(${thumbnail} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${thumbnail} PUBLIC ${graphics})
  target_compile_options(${thumbnail} PRIVATE ${VELMORA_WARNINGS})

  if(suffix STREQUAL "")
    add_library(velmora::graphics ALIAS ${graphics})
    add_library(velmora::thumbnail ALIAS ${thumbnail})
  endif()
endfunction()
