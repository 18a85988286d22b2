#include "cli/report.h"

#include "cli/messages.h"
#include "graphics/core/messages.h"
#include "graphics/core/paths.h"

namespace velmora::cli {

bool Replaced(const FileResult& result) { return !result.replacesSource.empty() && result.smooth.has_value(); }

std::string CollisionWarning(const FileResult& result) {
  return graphics::msg::Format(msg::kCollision, result.replacesSource.c_str(), result.source.c_str(),
                               graphics::ThumbnailPath(result.source, "thumb_").c_str(),
                               graphics::ThumbnailPath(result.source, "thumb1_").c_str(), result.source.c_str());
}

}  // namespace velmora::cli
