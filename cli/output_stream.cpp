/*
 * Writes lines to a C stream and reports the first write error once, after which further lines are
 * dropped. Line and EndRecord both end in CheckStream, which reads the stream's error flag and
 * hands errno to Fail. Close must come last, since it closes the stream.
 */
#include "cli/output_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/messages.h"
#include "graphics/core/messages.h"

namespace velmora::cli {

bool OutputStream::OccupyClosedStandardDescriptors() {
  bool stdoutClosed = false;
  // In order: open gives the lowest free descriptor, which is then the closed one.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) stdoutClosed = true;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  return stdoutClosed;
}

void OutputStream::MarkClosed() { closedAtStart_ = true; }

void OutputStream::Line(std::string_view text) {
  if (failed_) return;
  if (closedAtStart_) return Fail(EBADF);
  // Cleared so that an older errno is not reported; an error that leaves it 0 counts as EIO.
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), stream_);
  std::fputc(terminator_, stream_);
  CheckStream();
}

void OutputStream::EndRecord() {
  if (failed_ || closedAtStart_) return;
  errno = 0;
  std::fflush(stream_);
  CheckStream();
}

bool OutputStream::Close() {
  if (!failed_ && !closedAtStart_) {
    errno = 0;
    // Closing writes what is still buffered, so a full disk may show only here.
    if (std::fclose(stream_) != 0) Fail(errno != 0 ? errno : EIO);
  }
  return !failed_;
}

void OutputStream::CheckStream() {
  if (std::ferror(stream_)) Fail(errno != 0 ? errno : EIO);
}

void OutputStream::Fail(int error) {
  if (failed_) return;
  failed_ = true;
  broken_ = error == EPIPE;
  diagnostics_.Line(graphics::msg::Format(msg::kStdoutFailed, std::strerror(error)));
}

}  // namespace velmora::cli
