/*
 * Fits a picture's sides to a thumbnail size by arithmetic alone, in two ways. The smooth way
 * derives one factor from the longer side and scales both sides by it; the stretched way sets the
 * longer side outright and divides for the shorter. Both results pass through RefuseZeroSide, so a
 * returned size has sides of at least 1.
 */
#include "thumbnail/thumb_size.h"

#include <cstdint>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"

namespace velmora::thumbnail {

using graphics::PictureError;
using graphics::ScaledSize;
namespace msg = graphics::msg;

namespace {

// Kept on purpose: docs/behaviour.md#side-of-zero
ScaledSize RefuseZeroSide(ScaledSize size, int width, int height, int thumbSize) {
  if (size.width <= 0 || size.height <= 0) {
    throw PictureError(msg::Format(msg::kThumbSideZero, width, height, thumbSize));
  }
  return size;
}

}  // namespace

// Kept on purpose: docs/behaviour.md#division-by-zero
double SmoothScaleFactor(int width, int height, int thumbSize) {
  const int longerSide = width < height ? height : width;
  if (longerSide == 0) throw PictureError(msg::kFloatDivisionByZero);
  return static_cast<double>(static_cast<long double>(thumbSize) / longerSide);
}

// Kept on purpose: docs/behaviour.md#small-pictures-enlarged
ScaledSize SmoothThumbSize(int width, int height, int thumbSize) {
  const double factor = SmoothScaleFactor(width, height, thumbSize);
  return RefuseZeroSide(graphics::ScaleImageSize(width, height, factor), width, height, thumbSize);
}

// Kept on purpose: docs/behaviour.md#sizes-differ-by-a-pixel
// The product is formed in 64 bits: a very wide picture would overflow 32.
ScaledSize StretchedThumbSize(int width, int height, int thumbSize) {
  ScaledSize size;
  if (width < height) {
    size.height = thumbSize;
    size.width = static_cast<int>(std::int64_t{thumbSize} * width / height);
  } else {
    // Equal sides take this branch, so 0 x 0 is caught here before the division.
    if (width == 0) throw PictureError(msg::kDivisionByZero);
    size.width = thumbSize;
    // The division drops the fraction: 300 x 200 at 100 gives 20000 / 300 = 66, while 1000 x 3
    // gives 0 and is refused below.
    size.height = static_cast<int>(std::int64_t{thumbSize} * height / width);
  }
  return RefuseZeroSide(size, width, height, thumbSize);
}

}  // namespace velmora::thumbnail
