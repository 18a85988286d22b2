// How the results of a run are printed, one file at a time in task order.
#pragma once

#include "cli/file_result.h"

namespace velmora::cli {

class Report {
 public:
  virtual ~Report() = default;
  virtual void Emit(const FileResult& result) = 0;
};

// Whether the file's thumbnails replaced those of an earlier file of the run that makes the
// same ones (a.jpg and a.png both make thumb_a.png): it has written them, or found them fresh.
bool Replaced(const FileResult& result);
// The warning that names both files, printed before the later file's paths.
std::string CollisionWarning(const FileResult& result);

}  // namespace velmora::cli
