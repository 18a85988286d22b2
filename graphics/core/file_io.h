// Whole-file reading for the picture readers, with the messages the user reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::graphics {

// Opens the file for reading only and reads it whole. A file that cannot be opened
// gives "Cannot open file \"%s\". %s" with the system's text; the file is closed on every path.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

}  // namespace velmora::graphics
