// An open file for the picture readers, with the messages the user reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::graphics {

// An open file, closed by its destructor. Readers that read straight into their
// own buffers (the bitmap reader) use it instead of ReadWholeFile.
class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws kCannotOpenFile
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::uint64_t Size() const { return size_; }
  // Reads up to n bytes; returns how many were read (fewer only at the end of the file).
  std::size_t Read(void* buffer, std::size_t n);
  void Seek(std::uint64_t offset);

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace velmora::graphics
