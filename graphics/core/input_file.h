// An open picture file for the readers, with the messages the user reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/core/limits.h"
#include "graphics/core/uninitialised_allocator.h"

namespace velmora::graphics {

// Bytes read from a file, left uninitialised until read: a file of megabytes is written once.
using FileBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// An open regular file, closed by its destructor.
class InputFile {
 public:
  // Opens without waiting and refuses, before reading a byte, what is not a regular file (a
  // FIFO would block the open or the reads, a device such as /dev/zero never ends) and a
  // file above limits.maxFileBytes. Throws kCannotOpenFile (a folder included),
  // kNotRegularFile or kFileTooLarge.
  InputFile(const std::string& path, const ReadLimits& limits);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The size when the file was opened; it may grow or shrink while it is read.
  std::uint64_t Size() const { return size_; }
  // Reads up to n bytes; returns how many were read (fewer only at the end of the file).
  std::size_t Read(void* buffer, std::size_t n);
  void Seek(std::uint64_t offset);
  // Appends what is left of the file to bytes, up to the file size limit in all. A file
  // that has grown past the limit since it was opened is refused (kFileTooLarge).
  void ReadRest(FileBytes& bytes);

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  std::string path_;
  std::uint64_t maxBytes_ = 0;
};

}  // namespace velmora::graphics
