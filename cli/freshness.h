// --skip-fresh: whether a picture's thumbnails are already what a run would write.
#pragma once

#include <string>

#include "graphics/picture_header.h"

namespace velmora::cli {

using graphics::PictureHeader;
using graphics::ReadPictureHeader;

// Both thumbnail files exist as regular files, each modified after the source, and each
// PNG header gives the size that its routine's rule gives the source's size and thumbSize.
// Reads the thumbnails' first bytes only; false whenever anything cannot be told.
bool ThumbnailsAreFresh(const std::string& source, const PictureHeader& sourceHeader, int thumbSize);

}  // namespace velmora::cli
