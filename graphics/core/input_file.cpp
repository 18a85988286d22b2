#include "graphics/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics {
namespace {

[[noreturn]] void ThrowCannotOpen(const std::string& path, int error) {
  throw PictureError(msg::Format(msg::kCannotOpenFile, path.c_str(), std::strerror(error)));
}

}  // namespace

InputFile::InputFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowCannotOpen(path, errno);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    const int error = errno;
    ::close(fd_);
    ThrowCannotOpen(path, error);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd_);
    ThrowCannotOpen(path, EISDIR);
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::Read(void* buffer, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd_, out + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw PictureError(msg::kStreamReadError);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void InputFile::Seek(std::uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw PictureError(msg::kStreamReadError);
}

}  // namespace velmora::graphics
