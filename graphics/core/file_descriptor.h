// Owns an open file descriptor and closes it on every way out; -1 stands for none (a failed
// open), so that the open's result can be taken as it is and checked afterwards.
#pragma once

#include <unistd.h>

namespace velmora::graphics {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace velmora::graphics
