#include "thumbnail/source_rows.h"

#include "graphics/bmp/bmp_row_source.h"
#include "graphics/core/limits.h"
#include "graphics/png/png_row_source.h"

namespace velmora::thumbnail {

SourceRows::SourceRows(const std::string& path, graphics::PictureKind kind) : path_(path), kind_(kind) {
  if (kind == graphics::PictureKind::Bitmap) stream_ = graphics::BmpRowSource::Open(path, graphics::ReadLimits{});
  if (kind == graphics::PictureKind::Png) stream_ = graphics::PngRowSource::Open(path, graphics::ReadLimits{});
  // A file that cannot be read row by row (another layout, or a fault the whole load
  // reports in its own words) is loaded whole.
  if (!stream_) LoadWhole();
}

void SourceRows::LoadWhole() {
  stream_.reset();
  loaded_ = graphics::CreatePicture(kind_);
  loaded_->LoadFromFile(path_);
}

}  // namespace velmora::thumbnail
