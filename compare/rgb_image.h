// Plain 8-bit pictures exchanged by the comparison layer: sRGB-encoded samples, rows
// top-down without padding. They carry no format flags; a caller that decoded a
// thumbnail with its own library copies the bytes in this order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::compare {

// R, G, B per pixel.
struct RgbImage {
  static constexpr int kChannels = 3;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;

  std::span<const std::uint8_t> Row(int y) const;
  std::span<std::uint8_t> Row(int y);
};

// R, G, B, A per pixel, with straight (not premultiplied) alpha: 0 transparent, 255 opaque.
struct RgbaImage {
  static constexpr int kChannels = 4;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  std::span<const std::uint8_t> Row(int y) const;
  std::span<std::uint8_t> Row(int y);
};

// An RGBA picture whose bytes are held elsewhere, laid out as RgbaImage's.
struct RgbaView {
  static constexpr int kChannels = 4;
  int width = 0, height = 0;
  std::span<const std::uint8_t> rgba;

  RgbaView() = default;
  RgbaView(int w, int h, std::span<const std::uint8_t> bytes) : width(w), height(h), rgba(bytes) {}
  RgbaView(const RgbaImage& image) : width(image.width), height(image.height), rgba(image.rgba) {}  // NOLINT

  std::span<const std::uint8_t> Row(int y) const;
};

// Bytes of a width x height picture of the given channel count. Throws
// std::invalid_argument (msg::kBadImageSize) for a negative side or a product that
// does not fit; the check comes before anything is allocated.
std::size_t ImageBytes(int width, int height, int channels);

// Black pictures of the given size (0 x 0 is allowed).
RgbImage MakeRgbImage(int width, int height);
RgbaImage MakeRgbaImage(int width, int height);

// Throws std::invalid_argument (msg::kBadImageData) when the byte count does not
// match the size, so that no loop reads past the end of a picture built by hand.
void CheckLayout(const RgbImage& image);
void CheckLayout(const RgbaView& image);

// The precondition of the quality figures: both pictures consistent, not empty
// (msg::kEmptyImage) and of the same size (msg::kSizeMismatch); std::invalid_argument.
void CheckComparable(const RgbImage& a, const RgbImage& b);

}  // namespace velmora::compare
