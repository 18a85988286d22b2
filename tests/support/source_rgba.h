// A source picture whole, as straight-alpha RGBA at its own size: what the tests hold the
// figures' streamed references against. Test code only: it loads the whole picture and asks
// its kind's class for the pixels, which the product never needs to.
#pragma once

#include "compare/rgb_image.h"
#include "graphics/core/graphic.h"

namespace velmora::test {

// The source picture as straight-alpha RGBA at its own size: a PNG's decoded pixels with its
// alpha channel or its transparent-colour mask (alpha 0 where transparent), a GIF's first
// frame on its logical screen (alpha 0 where the frame is transparent or does not reach), a
// JPEG or a bitmap opaque. Throws PictureError (as the picture's conversion does) when the
// picture cannot be converted, std::invalid_argument for a picture too large to hold as RGBA.
compare::RgbaImage SourceRgba(const graphics::TGraphic& picture);

}  // namespace velmora::test
