#include "graphics/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics {
namespace {

[[noreturn]] void ThrowCannotOpen(const std::string& path, int error) {
  throw PictureError(msg::Format(msg::kCannotOpenFile, path.c_str(), std::strerror(error)));
}

[[noreturn]] void ThrowTooLarge(const std::string& path, std::uint64_t size, std::uint64_t limit) {
  throw PictureError(msg::Format(msg::kFileTooLarge, path.c_str(), static_cast<unsigned long long>(size),
                                 static_cast<unsigned long long>(limit)));
}

// Opens path for reading. A path longer than the system takes whole (a name near the limit
// in a deep folder, as thumb1_<name>.png beside a long name) is reached as the files are
// written: from its folder's descriptor.
int OpenForReading(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return fd;
  const std::string folder = path.substr(0, slash + 1);
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return -1;
  const int file = ::openat(folderFd, path.c_str() + slash + 1, flags);
  const int error = errno;
  ::close(folderFd);
  errno = error;
  return file;
}

}  // namespace

InputFile::InputFile(const std::string& path, const ReadLimits& limits) : path_(path), maxBytes_(limits.maxFileBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. It changes
  // nothing for a regular file, the only kind read.
  fd_ = OpenForReading(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    throw PictureError(msg::Format(msg::kNotRegularFile, path.c_str()));
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
  if (size_ > maxBytes_) {
    ::close(fd_);
    ThrowTooLarge(path, size_, maxBytes_);
  }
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
  position_ += done;
  return done;
}

void InputFile::Seek(std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX) || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    throw PictureError(msg::kStreamReadError);
  }
  position_ = offset;
}

void InputFile::ReadRest(FileBytes& bytes) {
  // Reading one byte past the limit tells a file that has grown past it.
  const std::uint64_t end = maxBytes_ == UINT64_MAX ? maxBytes_ : maxBytes_ + 1;
  // The size is a first guess, and one byte more notices a file that grew since.
  std::uint64_t room = std::min(end, std::max(size_, position_) + 1) - std::min(end, position_);
  bytes.reserve(bytes.size() + static_cast<std::size_t>(room));
  while (room > 0) {
    const std::size_t start = bytes.size();
    bytes.resize(start + static_cast<std::size_t>(room));
    const std::size_t got = Read(bytes.data() + start, static_cast<std::size_t>(room));
    bytes.resize(start + got);
    if (got < room) break;
    room = std::min<std::uint64_t>(end - std::min(end, position_), std::max<std::size_t>(bytes.size(), 1u << 16));
  }
  if (position_ > maxBytes_) ThrowTooLarge(path_, position_, maxBytes_);
}

}  // namespace velmora::graphics
