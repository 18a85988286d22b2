#include "cli/report.h"

#include "cli/messages.h"
#include "graphics/core/messages.h"
#include "thumbnail/thumbnail_files.h"

namespace velmora::cli {

bool Replaced(const FileResult& result) { return !result.replacesSource.empty() && result.smooth.has_value(); }

std::string CollisionWarning(const FileResult& result) {
  return graphics::msg::Format(msg::kCollision, result.replacesSource.c_str(), result.source.c_str(),
                               thumbnail::ThumbnailFile(result.source, thumbnail::ThumbnailMethod::Smooth).c_str(),
                               thumbnail::ThumbnailFile(result.source, thumbnail::ThumbnailMethod::Stretched).c_str(),
                               result.source.c_str());
}

}  // namespace velmora::cli
