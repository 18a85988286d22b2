/*
 * Draws, erases and words the single line that tells how far a run has got. Show asks Render for
 * the text, cuts it to the terminal's width and writes it over the old line; Erase clears it so
 * that other output can take its place. The two share the time of the last drawing and whether a
 * line stands there now. With a null terminal both do nothing, while Render and Summary need no
 * object at all.
 */
#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "cli/messages.h"
#include "graphics/core/messages.h"

namespace velmora::cli {

namespace {

using graphics::msg::Format;

// Show drops calls that come sooner than this after the last drawing.
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
// Erases from the cursor to the end of the line.
constexpr char kClearToEnd[] = "\x1b[K";

// Rounds to whole seconds before splitting, so a part never shows as 60: 59.6 gives "1:00" and
// 3725 gives "1:02:05".
std::string Duration(double seconds) {
  const long long whole = std::llround(seconds);
  if (whole >= 3600) return Format("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return Format("%lld:%02lld", whole / 60, whole % 60);
}

// The terminal's width in columns, or 0 when it cannot tell.
std::size_t Columns(std::FILE* terminal) {
  winsize size{};
  if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* terminal, std::size_t total, std::uint64_t totalBytes)
    : terminal_(terminal), total_(total), totalBytes_(totalBytes), start_(Clock::now()) {}

bool ProgressLine::SharesTerminalWith(int fd) const {
  // Without a progress line, or when fd is no terminal, nothing needs erasing.
  if (terminal_ == nullptr || ::isatty(fd) != 1) return false;
  struct stat line {
  }, other{};
  if (::fstat(::fileno(terminal_), &line) != 0 || ::fstat(fd, &other) != 0) return true;  // erasing is harmless
  // For a terminal, st_rdev names the device itself, so two descriptors opened through different
  // paths still compare equal.
  return line.st_rdev == other.st_rdev;
}

double ProgressLine::Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

bool ProgressLine::Wanted(bool quiet, std::size_t total) { return !quiet && total > 1 && ::isatty(STDERR_FILENO) == 1; }

std::string ProgressLine::Render(std::size_t done, std::size_t total, std::size_t failed, double seconds,
                                 std::uint64_t doneBytes, std::uint64_t totalBytes) {
  std::string rate = "--", left = "--";
  // Both are divisors below, so the dashes stay until a file is done and time has passed.
  if (done > 0 && seconds > 0) {
    const double perSecond = static_cast<double>(done) / seconds;
    rate = Format("%.1f", perSecond);
    if (totalBytes > 0 && doneBytes > 0) {
      // The sizes are unsigned: without the min, more bytes done than expected would wrap round to
      // a huge remainder.
      const double bytesLeft = static_cast<double>(totalBytes - std::min(doneBytes, totalBytes));
      // With 30 of 120 MB done in 10 seconds, the other 90 MB take 90 * 10 / 30 = 30 seconds,
      // shown as "0:30".
      left = Duration(bytesLeft * seconds / static_cast<double>(doneBytes));
    } else if (totalBytes == 0) {
      left = Duration(static_cast<double>(total - done) / perSecond);
    }
  }
  return Format(msg::kProgress, done, total, failed, rate.c_str(), left.c_str());
}

std::string ProgressLine::Summary(std::size_t files, std::size_t failed, std::size_t skipped, double seconds,
                                  std::size_t warnings) {
  if (warnings == 0) return Format(msg::kSummary, files, failed, skipped, Duration(seconds).c_str());
  return Format(warnings == 1 ? msg::kSummaryWarning : msg::kSummaryWarnings, files, failed, warnings, skipped,
                Duration(seconds).c_str());
}

void ProgressLine::Show(std::size_t done, std::size_t failed, std::uint64_t doneBytes) {
  if (terminal_ == nullptr) return;
  const Clock::time_point now = Clock::now();
  if (drawnOnce_ && now - lastDrawn_ < kRedrawInterval) return;
  std::string line =
      Render(done, total_, failed, std::chrono::duration<double>(now - start_).count(), doneBytes, totalBytes_);
  // A line longer than the terminal would wrap, and the carriage return could not take the
  // cursor back to its start.
  const std::size_t columns = Columns(terminal_);
  // On 80 columns 79 characters are kept; an unknown width (0) leaves the line whole.
  if (columns > 1 && line.size() > columns - 1) line.resize(columns - 1);
  std::fprintf(terminal_, "\r%s%s", line.c_str(), kClearToEnd);
  std::fflush(terminal_);
  lastDrawn_ = now;
  drawnOnce_ = true;
  shown_ = true;
}

void ProgressLine::Erase() {
  if (terminal_ == nullptr || !shown_) return;
  std::fprintf(terminal_, "\r%s", kClearToEnd);
  std::fflush(terminal_);
  shown_ = false;
  // drawnOnce_ stays true after an erase, so this reset is what gets the next call past the
  // interval check.
  lastDrawn_ = {};  // the next Show draws again at once
}

}  // namespace velmora::cli
