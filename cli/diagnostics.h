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

  // "velmora-thumbs: FILE: text", the file's name quoted where it holds control characters,
  // here and where the text names it or its thumbnails (see QuoteName).
  void FileFailed(const std::string& file, const std::string& text);
  // "velmora-thumbs: text"; a name in text must already be quoted: any control character
  // left becomes an escape.
  void Line(const std::string& text);
  // A warning line, as Line, counted for the run's summary.
  void Warning(const std::string& text);
  std::size_t Warnings() const { return warnings_; }

 private:
  void Write(const std::string& text);

  ProgressLine& progress_;
  std::FILE* stream_;
  std::size_t warnings_ = 0;
};

}  // namespace velmora::cli
