#include "graphics/core/limits.h"

#include <cstdint>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics {
namespace {
std::uint64_t gPixelBudget = kDefaultPixelBudget;
}

std::uint64_t PixelBudget() { return gPixelBudget; }
void SetPixelBudget(std::uint64_t pixels) { gPixelBudget = pixels; }

void CheckPixelBudget(std::int64_t width, std::int64_t height) {
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > gPixelBudget) {
    throw PictureError(msg::Format(msg::kPictureTooLarge, static_cast<int>(width), static_cast<int>(height),
                                   static_cast<unsigned long long>(gPixelBudget)));
  }
}

std::size_t CheckedMul(std::size_t a, std::size_t b) {
  if (b != 0 && a > SIZE_MAX / b) throw PictureError(msg::kPictureSizeOverflow);
  return a * b;
}

std::size_t CheckedAdd(std::size_t a, std::size_t b) {
  if (a > SIZE_MAX - b) throw PictureError(msg::kPictureSizeOverflow);
  return a + b;
}

}  // namespace velmora::graphics
