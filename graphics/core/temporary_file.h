// The temporary file a thumbnail is written to before it takes its name, known to a table
// that a signal handler may read, so that a program ended by a signal leaves none behind.
#pragma once

#include <string>

namespace velmora::graphics {

class TemporaryFile {
 public:
  // Creates a new file of a short random name (".velmora-XXXXXX") in the folder, for writing
  // only, with the given mode less the umask. Returns an object without a file (Fd() < 0)
  // and sets errno when the system refuses. Once RemoveTemporaryFilesOnSignal has begun, no
  // file is created any more: the calling thread waits for the end of the program.
  static TemporaryFile Create(int folderFd, unsigned mode);

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Closes the file and, unless kept, removes it.
  ~TemporaryFile();

  int Fd() const { return fd_; }
  const std::string& Name() const { return name_; }
  // Closes now and gives close's own error (0 when none), which can be the first sign of a
  // full disk.
  int Close();
  // The file has been renamed to its final name: it is no longer removed.
  void Keep();

 private:
  TemporaryFile(int folderFd, int slot) : folderFd_(folderFd), slot_(slot) {}
  void Forget();

  int folderFd_ = -1;
  int fd_ = -1;
  int slot_ = -1;  // its entry in the table, or -1 when the table was full
  std::string name_;
  bool kept_ = false;
};

// For a handler of a signal that ends the program: from now on no temporary file is
// created, and every one that exists is removed. Async-signal-safe. Returns false when
// another signal has already begun this (that one ends the program).
bool RemoveTemporaryFilesOnSignal();

}  // namespace velmora::graphics
