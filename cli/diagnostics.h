// Standard error: the failure lines, the warnings and the progress line, kept apart so that
// a message never lands in the middle of the progress line.
#pragma once

#include <cstdio>
#include <string>

#include "cli/progress_line.h"

namespace velmora::cli {

class Diagnostics {
 public:
  explicit Diagnostics(ProgressLine& progress, std::FILE* stream = stderr) : progress_(progress), stream_(stream) {}

  // "velmora-thumbs: FILE: text"
  void FileFailed(const std::string& file, const std::string& text);
  // "velmora-thumbs: text"
  void Line(const std::string& text);

 private:
  ProgressLine& progress_;
  std::FILE* stream_;
};

}  // namespace velmora::cli
