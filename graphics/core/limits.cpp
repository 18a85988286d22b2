/*
 * Refuses sizes by throwing PictureError before the arithmetic on them can wrap.
 */
#include "graphics/core/limits.h"

#include <cstdint>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics {

void CheckPixelBudget(std::int64_t width, std::int64_t height, const ReadLimits& limits) {
  // The sides are bounded first: two values up to INT32_MAX multiply to less than 2^62, so the
  // unsigned product cannot wrap.
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > limits.maxPixels) {
    throw PictureError(msg::Format(msg::kPictureTooLarge, static_cast<int>(width), static_cast<int>(height),
                                   static_cast<unsigned long long>(limits.maxPixels)));
  }
}

std::size_t CheckedMul(std::size_t a, std::size_t b) {
  // Dividing tests the product without forming it; b == 0 is excluded because it would divide by
  // zero.
  if (b != 0 && a > SIZE_MAX / b) throw PictureError(msg::kPictureSizeOverflow);
  return a * b;
}

std::size_t CheckedAdd(std::size_t a, std::size_t b) {
  if (a > SIZE_MAX - b) throw PictureError(msg::kPictureSizeOverflow);
  return a + b;
}

}  // namespace velmora::graphics
