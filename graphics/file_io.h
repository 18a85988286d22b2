// Whole-file reading for the picture readers, with the messages the user reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora::graphics {

// Opens the file for reading only and reads it whole. A file that cannot be opened
// gives "Cannot open file \"%s\". %s" with the system's text; the file is closed on every path.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Fresh memory costs one page fault per 4 KiB on first write, which for a picture or file
// of megabytes written once from start to end costs more than filling it. Asks for 2 MiB
// pages on the 2 MiB-aligned part of a block not yet written; a hint, nothing fails.
void AdviseHugePages(std::span<std::uint8_t> block);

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

// Writes bytes as the file at path without ever leaving a half-written file there:
// the bytes go to a temporary file in the same folder, which is renamed over the path.
// An existing read-only file at the path makes the write fail, as does any other error;
// the failure is a PictureError reading "Cannot create file \"%s\". %s".
void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::graphics
