// Whole-file reading for the picture readers, with the messages the user reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::graphics {

// Opens the file for reading only and reads it whole. A file that cannot be opened
// gives "Cannot open file \"%s\". %s" with the system's text; the file is closed on every path.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Writes bytes as the file at path without ever leaving a half-written file there:
// the bytes go to a temporary file in the same folder, which is renamed over the path.
// An existing read-only file at the path makes the write fail, as does any other error;
// the failure is a PictureError reading "Cannot create file \"%s\". %s".
void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::graphics
