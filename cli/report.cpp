#include "cli/report.h"

#include "cli/messages.h"
#include "cli/name_quoting.h"
#include "graphics/core/messages.h"
#include "thumbnail/thumbnail_files.h"

namespace velmora::cli {

bool Replaced(const FileResult& result) { return !result.replacesSource.empty() && result.smooth.has_value(); }

std::string CollisionWarning(const FileResult& result) {
  const std::string source = QuoteName(result.source);
  return graphics::msg::Format(
      msg::kCollision, QuoteName(result.replacesSource).c_str(), source.c_str(),
      QuoteName(thumbnail::ThumbnailFile(result.source, thumbnail::ThumbnailMethod::Smooth)).c_str(),
      QuoteName(thumbnail::ThumbnailFile(result.source, thumbnail::ThumbnailMethod::Stretched)).c_str(),
      source.c_str());
}

}  // namespace velmora::cli
