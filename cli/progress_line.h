// The one line on a terminal that says how far a run has got, redrawn in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace velmora::cli {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // terminal is where the line goes; nullptr for a run without one.
  ProgressLine(std::FILE* terminal, std::size_t total);

  // Whether a run shows the line: standard error is a terminal, more than one file, not quiet.
  static bool Wanted(bool quiet, std::size_t total);

  // Draws the line at once the first time, then at most five times a second.
  void Show(std::size_t done, std::size_t failed);
  // Removes the line (before a message, and at the end); the next Show draws it again.
  void Erase();

  // "37/200 files, 1 failed, 12.4 pictures/s, 0:13 left"; "--" for the rate and the time
  // left before the first file is done.
  static std::string Render(std::size_t done, std::size_t total, std::size_t failed, double seconds);

 private:
  std::FILE* terminal_;
  std::size_t total_;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
  bool shown_ = false;
  bool drawnOnce_ = false;
};

}  // namespace velmora::cli
