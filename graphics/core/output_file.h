// Writing a thumbnail file safely, with the messages the user reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/core/file_write_error.h"

namespace velmora::graphics {

// Writes bytes as the file at path without ever leaving a half-written file there:
// the bytes go to a temporary file in the same folder, which is renamed over the path.
// An existing read-only file at the path makes the write fail, as does any other error;
// the failure is a FileWriteError reading "Cannot create file \"%s\". %s".
void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::graphics
