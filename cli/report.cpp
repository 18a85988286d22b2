#include "cli/report.h"

#include "cli/messages.h"
#include "cli/name_quoting.h"
#include "graphics/core/messages.h"
#include "graphics/core/paths.h"

namespace velmora::cli {

bool Replaced(const FileResult& result) { return !result.replacesSource.empty() && result.smooth.has_value(); }

std::string CollisionWarning(const FileResult& result) {
  const std::string source = QuoteName(result.source);
  return graphics::msg::Format(msg::kCollision, QuoteName(result.replacesSource).c_str(), source.c_str(),
                               QuoteName(graphics::ThumbnailPath(result.source, "thumb_")).c_str(),
                               QuoteName(graphics::ThumbnailPath(result.source, "thumb1_")).c_str(), source.c_str());
}

}  // namespace velmora::cli
