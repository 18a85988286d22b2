// Writing a thumbnail file safely, with the messages the user reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphics/core/file_write_error.h"

namespace velmora::graphics {

// Writes bytes as the file at path without ever leaving a half-written file there: the
// bytes go to a temporary file of a short name in the same folder, are flushed to disk and
// the temporary file is renamed over the path. A name at the path is judged by itself, never
// by what a symbolic link points at: a link is replaced, its target never written. A
// read-only file, a folder, a FIFO, a socket or a device at the path makes the write fail
// at once and stays as it was, as does the previous file on any other error. Only the
// calling thread is touched: no umask change, and the file-size signal is held back in that
// thread alone. Every failure is a FileWriteError reading "Cannot create file \"%s\". %s"
// with the system's reason ("File too large", "No space left on device", ...).
void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace velmora::graphics
