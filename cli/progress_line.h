// The one line on a terminal that says how far a run has got, redrawn in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora::cli {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // terminal is where the line goes; nullptr for a run without one. totalBytes: the files'
  // sizes added up, which the time left is worked out from.
  ProgressLine(std::FILE* terminal, std::size_t total, std::uint64_t totalBytes = 0);

  // Whether a run shows the line: standard error is a terminal, more than one file, not quiet.
  static bool Wanted(bool quiet, std::size_t total);

  // Whether the line is drawn at all.
  bool Active() const { return terminal_ != nullptr; }
  // Whether descriptor fd writes to the terminal the line is drawn on: then a line printed
  // there must wait until the progress line is erased, or it would be printed after it.
  bool SharesTerminalWith(int fd) const;

  // Draws the line at once the first time, then at most five times a second. doneBytes:
  // the sizes of the files done.
  void Show(std::size_t done, std::size_t failed, std::uint64_t doneBytes = 0);
  // Removes the line (before a message, and at the end); the next Show draws it again.
  void Erase();
  // Seconds since the line was made.
  double Seconds() const;

  // "37/200 files, 1 failed, 12.4 pictures/s, 0:13 left"; "--" for the rate and the time
  // left before the first file is done. The time left is what the bytes not yet done take
  // at the rate the bytes done took (by files when no size is known), so that one large
  // picture among small ones does not make it swing.
  static std::string Render(std::size_t done, std::size_t total, std::size_t failed, double seconds,
                            std::uint64_t doneBytes = 0, std::uint64_t totalBytes = 0);
  // "200 files, 1 failed, 3 skipped, 0:42" (files, failures, left alone as fresh, time taken);
  // with warnings, "200 files, 1 failed, 10 warnings, 3 skipped, 0:42": the failures always
  // first, so that many warnings never hide them.
  static std::string Summary(std::size_t files, std::size_t failed, std::size_t skipped, double seconds,
                             std::size_t warnings = 0);

 private:
  std::FILE* terminal_;
  std::size_t total_;
  std::uint64_t totalBytes_;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
  bool shown_ = false;
  bool drawnOnce_ = false;
};

}  // namespace velmora::cli
