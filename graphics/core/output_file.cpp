#include "graphics/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "graphics/core/messages.h"

namespace velmora::graphics {
namespace {

[[noreturn]] void ThrowCannotCreate(const std::string& path, int error) {
  throw FileWriteError(msg::Format(msg::kCannotCreateFile, path.c_str(), std::strerror(error)), path,
                       std::strerror(error));
}

// Closes a descriptor on every way out.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // A read-only thumbnail stays as it is. Root may write any file, so the mode bits are
  // looked at rather than asking the system whether writing is allowed.
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) ThrowCannotCreate(path, EISDIR);
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) ThrowCannotCreate(path, EACCES);
    const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) ThrowCannotCreate(path, errno);
    ::close(probe);
  }

  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + "." + name + ".XXXXXX";
  FdGuard fd{::mkstemp(temp.data())};
  if (fd.fd < 0) ThrowCannotCreate(path, errno);

  // mkstemp makes the file private; a thumbnail gets the ordinary mode of a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~mask);
  bool ok = ::fchmod(fd.fd, mode) == 0 && WriteAll(fd.fd, bytes.data(), bytes.size());
  int error = ok ? 0 : errno;
  const int closed = ::close(fd.fd);
  fd.fd = -1;
  if (ok && closed != 0) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    ThrowCannotCreate(path, error == 0 ? EIO : error);
  }
}

}  // namespace velmora::graphics
