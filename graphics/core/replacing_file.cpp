#include "graphics/core/replacing_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "graphics/core/file_descriptor.h"
#include "graphics/core/messages.h"
#include "graphics/core/temporary_file.h"

namespace velmora::graphics {
namespace {

[[noreturn]] void ThrowCannotCreate(const std::string& path, const std::string& reason) {
  throw FileWriteError(msg::Format(msg::kCannotCreateFile, path.c_str(), reason.c_str()), path, reason);
}

[[noreturn]] void ThrowCannotCreate(const std::string& path, int error) {
  ThrowCannotCreate(path, std::strerror(error == 0 ? EIO : error));
}

// A write beyond the file-size limit (ulimit -f) makes the kernel send SIGXFSZ to the writing
// thread, and its default action ends the whole process with a half-written temporary file
// left behind. While this guard lives, the signal is blocked in the calling thread only, so
// the write fails with EFBIG instead. That is enough for a program with several threads: the
// kernel directs this signal at the thread that wrote, not at the process, so no other thread
// can receive it, and neither the signal's disposition nor any other thread's mask changes.
// If one of our writes raised it, it is taken off the thread's pending set before the mask
// is restored, so it cannot strike later.
class FileSizeSignalHold {
 public:
  FileSizeSignalHold() {
    sigemptyset(&signal_);
    sigaddset(&signal_, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &signal_, &previousMask_);
    sigset_t pending;
    pendingBefore_ = sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
  }
  ~FileSizeSignalHold() {
    if (raised_ && !pendingBefore_) {
      const timespec noWait{};
      while (sigtimedwait(&signal_, nullptr, &noWait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  }
  FileSizeSignalHold(const FileSizeSignalHold&) = delete;
  FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;
  // A write failed with EFBIG: the kernel has raised the signal for this thread.
  void NoteRaised() { raised_ = true; }

 private:
  sigset_t signal_;
  sigset_t previousMask_;
  bool pendingBefore_ = false;
  bool raised_ = false;
};

// Gives 0 or the error that stopped the write.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  FileSizeSignalHold hold;
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EFBIG) hold.NoteRaised();
      return errno;
    }
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Opens the folder the file goes into, for reading when allowed so that it can be flushed
// after the rename; a folder that may be searched but not listed still takes the file.
int OpenFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path)
    : path_(path), name_(NameOf(path)), folder_(name_.empty() ? -1 : OpenFolder(FolderOf(path))) {
  if (name_.empty()) ThrowCannotCreate(path, EISDIR);
  if (folder_.Get() < 0) ThrowCannotCreate(path, errno);

  // What is at the path is judged by the name itself: a symbolic link is neither followed
  // nor written through, it is replaced by the new file like any other name. Nothing but a
  // regular file is ever opened, and even that is not: a FIFO would block the opener.
  struct stat existing {};
  bool keepMode = false;
  if (::fstatat(folder_.Get(), name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(existing.st_mode)) ThrowCannotCreate(path, EISDIR);
    if (S_ISREG(existing.st_mode)) {
      // A read-only thumbnail stays as it is. Root may write any file, so the mode bits
      // decide as well as the system's own answer (which also covers another owner's
      // file, an immutable file and a read-only mount).
      if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) ThrowCannotCreate(path, EACCES);
      if (::faccessat(folder_.Get(), name_.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        ThrowCannotCreate(path, errno);
      keepMode = true;
    } else if (!S_ISLNK(existing.st_mode)) {
      // A FIFO, socket or device under the thumbnail's name belongs to someone else.
      ThrowCannotCreate(path, msg::kOutputNotRegularFile);
    }
  } else if (errno != ENOENT) {
    ThrowCannotCreate(path, errno);
  }

  // A new file gets mode 0666 less the umask (or the folder's default ACL) from the kernel
  // itself: reading the umask would mean changing it, which races with other threads.
  // A replaced file keeps its permission bits, set-id bits aside.
  const mode_t createMode = keepMode ? S_IRUSR | S_IWUSR : 0666;
  file_.emplace(TemporaryFile::Create(folder_.Get(), createMode));
  if (file_->Fd() < 0) ThrowCannotCreate(path, errno);
  if (keepMode && ::fchmod(file_->Fd(), existing.st_mode & 0777) != 0) ThrowCannotCreate(path, errno);
}

void ReplacingFile::Append(std::span<const std::uint8_t> bytes) {
  if (const int error = WriteAll(file_->Fd(), bytes.data(), bytes.size())) ThrowCannotCreate(path_, error);
}

void ReplacingFile::Commit() {
  // On disk before it takes the thumbnail's name: after a power cut the name holds either
  // the old file or the whole new one, never an empty file.
  if (::fsync(file_->Fd()) != 0) ThrowCannotCreate(path_, errno);
  if (const int error = file_->Close()) ThrowCannotCreate(path_, error);
  if (::renameat(folder_.Get(), file_->Name().c_str(), folder_.Get(), name_.c_str()) != 0)
    ThrowCannotCreate(path_, errno);
  file_->Keep();
  // Makes the new name itself last. The file is already in place under its name, so a
  // folder that cannot be flushed (opened for search only) does not turn the save into a
  // failure.
  ::fsync(folder_.Get());
}

}  // namespace velmora::graphics
