# Run as a script (cmake -P) at build time: writes a header that holds text files as
# constants, so that the program carries them without reading anything at run time.
#   -DOUTPUT=header.h -DNAMESPACE=velmora::cli -DNAMES="kA;kB" -DFILES="a.html;b.js"
# Each file becomes `inline constexpr std::string_view NAME`, its bytes written as hex
# escapes, so that no byte of the file can end the literal early.
list(LENGTH NAMES count)
math(EXPR last "${count} - 1")
set(text "// Made at build time by cmake/EmbedText.cmake; not to be edited.\n#pragma once\n\n")
string(APPEND text "#include <string_view>\n\nnamespace ${NAMESPACE} {\n\n")
foreach(i RANGE ${last})
  list(GET NAMES ${i} name)
  list(GET FILES ${i} file)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  # 32 bytes a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
         "\\1\"\n    \"" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" hex "${hex}")
  get_filename_component(base "${file}" NAME)
  string(APPEND text "// ${base}, ${bytes} bytes.\ninline constexpr std::string_view ${name}{\n    \"${hex}\",\n    ${bytes}};\n\n")
endforeach()
string(APPEND text "}  // namespace ${NAMESPACE}\n")
# Rewritten only when it changes, so that an unchanged page does not rebuild the tool.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE "${OUTPUT}" "${text}")
endif()
