#include "cli/freshness.h"

#include <sys/stat.h>

#include "graphics/core/picture_error.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail_files.h"

namespace velmora::cli {

namespace {

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool Fresh(const std::string& thumbnail, const timespec& sourceTime, graphics::ScaledSize wanted) {
  struct stat status {};
  if (::stat(thumbnail.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (!Later(status.st_mtim, sourceTime)) return false;
  const PictureHeader header = ReadPictureHeader(thumbnail, graphics::PictureKind::Png);
  return header.HasSize() && *header.width == wanted.width && *header.height == wanted.height;
}

}  // namespace

bool ThumbnailsAreFresh(const std::string& source, const PictureHeader& sourceHeader, int thumbSize) {
  if (!sourceHeader.HasSize()) return false;
  struct stat status {};
  if (::stat(source.c_str(), &status) != 0) return false;
  const int width = *sourceHeader.width, height = *sourceHeader.height;
  try {
    return Fresh(thumbnail::ThumbnailFile(source, thumbnail::ThumbnailMethod::Smooth), status.st_mtim,
                 thumbnail::SmoothThumbSize(width, height, thumbSize)) &&
           Fresh(thumbnail::ThumbnailFile(source, thumbnail::ThumbnailMethod::Stretched), status.st_mtim,
                 thumbnail::StretchedThumbSize(width, height, thumbSize));
  } catch (const graphics::PictureError&) {
    return false;  // a size the routines refuse: they will say so
  }
}

}  // namespace velmora::cli
