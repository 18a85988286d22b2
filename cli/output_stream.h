// Standard output, written record by record, with every failure to write it noticed: a
// full disk, a closed descriptor or a broken pipe must not end in exit status 0.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/diagnostics.h"

namespace velmora::cli {

class OutputStream {
 public:
  // terminator ends each line: '\n', or '\0' for -0.
  OutputStream(std::FILE* stream, char terminator, Diagnostics& diagnostics)
      : stream_(stream), terminator_(terminator), diagnostics_(diagnostics) {}

  // Before anything else opens a file: descriptors 0, 1 and 2 that are closed get
  // /dev/null, so that no picture or thumbnail file is opened as one of them (and written
  // to by a printf). Returns whether standard output was closed.
  static bool OccupyClosedStandardDescriptors();

  // A standard output that was closed when the tool started: its first write fails.
  void MarkClosed();

  void Line(std::string_view text);
  // Ends a file's record: flushed, so that its lines come before a failure line that follows
  // them on standard error, and a write error shows at once.
  void EndRecord();
  // Flushes and closes standard output at the end of the run. False when any write failed;
  // the failure has been reported once.
  bool Close();
  // Whether nobody reads standard output any more (a pipe closed at its other end): the run
  // has nobody to report to and stops.
  bool Broken() const { return broken_; }

 private:
  void CheckStream();
  void Fail(int error);

  std::FILE* stream_;
  char terminator_;
  Diagnostics& diagnostics_;
  bool failed_ = false;
  bool closedAtStart_ = false;
  bool broken_ = false;
};

}  // namespace velmora::cli
