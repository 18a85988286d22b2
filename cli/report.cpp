/*
 * Tells whether a file's thumbnails took the place of an earlier file's, and words the warning;
 * without a smooth outcome nothing counts as replaced.
 */
#include "cli/report.h"

#include "cli/messages.h"
#include "cli/name_quoting.h"
#include "graphics/core/messages.h"

namespace velmora::cli {

bool Replaced(const FileResult& result) { return !result.replacesSource.empty() && result.smooth.has_value(); }

std::string CollisionWarning(const FileResult& result) {
  return graphics::msg::Format(msg::kCollision, QuoteName(result.source).c_str(),
                               QuoteName(result.replacesSource).c_str());
}

}  // namespace velmora::cli
