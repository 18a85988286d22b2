// A file written in pieces that takes the place of the file at its path only once whole:
// for what is too large to be held in memory before it is written, such as a report page
// that carries its pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "graphics/core/file_descriptor.h"
#include "graphics/core/file_write_error.h"
#include "graphics/core/temporary_file.h"

namespace velmora::graphics {

// What is at the path is judged as WriteFileReplacing judges it, when the object is made;
// the pieces go to a temporary file of a short name in the same folder, which Commit flushes
// to disk and renames over the path. Destroyed without Commit (an error, an exception), it
// removes the temporary file and leaves the path as it was. Every failure is a
// FileWriteError reading "Cannot create file \"%s\". %s" with the system's reason.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& path);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  void Append(std::span<const std::uint8_t> bytes);
  void Append(std::string_view text) {
    Append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  void Commit();

 private:
  std::string path_;
  std::string name_;
  FileDescriptor folder_;
  std::optional<TemporaryFile> file_;
};

}  // namespace velmora::graphics
