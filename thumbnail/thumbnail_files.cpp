/*
 * Builds thumbnail paths and recognises thumbnail names, both through ThumbnailPrefix, so a
 * changed prefix reaches both.
 */
#include "thumbnail/thumbnail_files.h"

#include "graphics/core/paths.h"

namespace velmora::thumbnail {

std::string_view ThumbnailPrefix(ThumbnailMethod method) {
  return method == ThumbnailMethod::Smooth ? "thumb_" : "thumb1_";
}

std::string ThumbnailFile(std::string_view sourcePicture, ThumbnailMethod method) {
  return graphics::ThumbnailPath(sourcePicture, ThumbnailPrefix(method));
}

bool IsThumbnailFileName(std::string_view fileName) {
  if (!fileName.ends_with(".png")) return false;
  // Neither prefix covers the other: thumb1_a.png has a 1 where "thumb_" needs its underscore.
  return fileName.starts_with(ThumbnailPrefix(ThumbnailMethod::Smooth)) ||
         fileName.starts_with(ThumbnailPrefix(ThumbnailMethod::Stretched));
}

}  // namespace velmora::thumbnail
