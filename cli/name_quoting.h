// File names in the tool's messages on standard error, which is usually a terminal: a name's
// bytes must not move the cursor, clear the screen, set the window's title or hide what
// precedes a carriage return. Standard output keeps the exact bytes, for scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::cli {

// The name as it is when every character prints (valid UTF-8 without control characters),
// so that ordinary names read as before. Otherwise quoted as a shell would read it back, the
// way ls --quoting-style=shell-escape writes it: printable runs in single quotes, the rest
// as $'...' with \t, \n, \r, ... or three octal digits a byte: "b\rOK.png" gives
// 'b'$'\r''OK.png'.
std::string QuoteName(std::string_view name);

// A message that quotes names: each occurrence of one of names is replaced by its quoted
// form, and any control byte or invalid UTF-8 left over becomes a three-digit octal escape.
std::string QuoteNamesIn(std::string_view text, const std::vector<std::string>& names);

}  // namespace velmora::cli
