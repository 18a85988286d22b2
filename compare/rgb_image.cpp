/*
 * Does the size arithmetic and bounds rules for packed 8-bit pictures. ImageBytes is the one place
 * where a size becomes a byte count: the Make functions allocate by it and the CheckLayout
 * overloads compare against it. Row slices by width and channel count alone, so a picture filled
 * in by hand should pass CheckLayout before its rows are read.
 */
#include "compare/rgb_image.h"

#include <cstdint>
#include <stdexcept>

#include "compare/messages.h"

namespace velmora::compare {

namespace {

template <typename Image>
std::span<std::uint8_t> RowOf(std::vector<std::uint8_t>& bytes, const Image& image, int y) {
  const std::size_t stride = static_cast<std::size_t>(image.width) * Image::kChannels;
  // Needs 0 <= y < height and a consistent layout, since subspan checks neither.
  return std::span<std::uint8_t>(bytes).subspan(static_cast<std::size_t>(y) * stride, stride);
}

// Const pictures and RgbaView land here, as a const vector cannot bind to the overload above.
template <typename Image>
std::span<const std::uint8_t> RowOf(std::span<const std::uint8_t> bytes, const Image& image, int y) {
  const std::size_t stride = static_cast<std::size_t>(image.width) * Image::kChannels;
  return bytes.subspan(static_cast<std::size_t>(y) * stride, stride);
}

}  // namespace

std::span<const std::uint8_t> RgbImage::Row(int y) const { return RowOf(rgb, *this, y); }
std::span<std::uint8_t> RgbImage::Row(int y) { return RowOf(rgb, *this, y); }
std::span<const std::uint8_t> RgbaImage::Row(int y) const { return RowOf(rgba, *this, y); }
std::span<std::uint8_t> RgbaImage::Row(int y) { return RowOf(rgba, *this, y); }
std::span<const std::uint8_t> RgbaView::Row(int y) const { return RowOf(rgba, *this, y); }

std::size_t ImageBytes(int width, int height, int channels) {
  if (width < 0 || height < 0 || channels < 0) throw std::invalid_argument(msg::kBadImageSize);
  // Every side is below 2^31, so one product fits in 64 bits; the second is checked.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const auto perPixel = static_cast<std::uint64_t>(channels);
  // Dividing the limit avoids the overflow being tested for; with a 32-bit size_t, 40000 x 40000 x
  // 3 is refused because 1600000000 exceeds 4294967295 / 3.
  if (perPixel != 0 && pixels > SIZE_MAX / perPixel) throw std::invalid_argument(msg::kBadImageSize);
  return static_cast<std::size_t>(pixels * perPixel);
}

RgbImage MakeRgbImage(int width, int height) {
  RgbImage image;
  image.rgb.assign(ImageBytes(width, height, RgbImage::kChannels), 0);
  image.width = width;
  image.height = height;
  return image;
}

RgbaImage MakeRgbaImage(int width, int height) {
  RgbaImage image;
  // Zero alpha too, so the new picture is fully transparent.
  image.rgba.assign(ImageBytes(width, height, RgbaImage::kChannels), 0);
  image.width = width;
  image.height = height;
  return image;
}

void CheckLayout(const RgbImage& image) {
  // A negative side throws kBadImageSize from ImageBytes instead.
  if (image.rgb.size() != ImageBytes(image.width, image.height, RgbImage::kChannels)) {
    throw std::invalid_argument(msg::kBadImageData);
  }
}

void CheckLayout(const RgbaView& image) {
  if (image.rgba.size() != ImageBytes(image.width, image.height, RgbaView::kChannels)) {
    throw std::invalid_argument(msg::kBadImageData);
  }
}

void CheckComparable(const RgbImage& a, const RgbImage& b) {
  CheckLayout(a);
  CheckLayout(b);
  if (a.width != b.width || a.height != b.height) throw std::invalid_argument(msg::kSizeMismatch);
  // The sizes are equal by now, so testing a covers b; a 0 x 5 picture without bytes passes
  // CheckLayout and is stopped here.
  if (a.width == 0 || a.height == 0) throw std::invalid_argument(msg::kEmptyImage);
}

}  // namespace velmora::compare
