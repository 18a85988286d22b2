/*
 * Flattens an RGBA picture to RGB by blending each pixel with a black or white backdrop. The
 * layout is checked before any row is indexed.
 */
#include "support/composite.h"

#include <cstddef>

namespace velmora::test {

using compare::CheckLayout;
using compare::MakeRgbImage;
using compare::RgbaImage;
using compare::RgbImage;

namespace {

// Adding 127 rounds the division to nearest: colour 200 with alpha 128 over white is 57985 / 255 =
// 227.39 and gives 227. The result cannot exceed 255, so the cast loses nothing.
inline std::uint8_t Blend(unsigned color, unsigned alpha, unsigned under) {
  return static_cast<std::uint8_t>((color * alpha + under * (255 - alpha) + 127) / 255);
}

}  // namespace

RgbImage Composite(const RgbaImage& image, Backdrop backdrop) {
  CheckLayout(image);
  const unsigned under = backdrop == Backdrop::White ? 255 : 0;
  RgbImage out = MakeRgbImage(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    const auto in = image.Row(y);
    const auto row = out.Row(y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(image.width); ++x) {
      const unsigned alpha = in[x * 4 + 3];
      row[x * 3 + 0] = Blend(in[x * 4 + 0], alpha, under);
      row[x * 3 + 1] = Blend(in[x * 4 + 1], alpha, under);
      row[x * 3 + 2] = Blend(in[x * 4 + 2], alpha, under);
    }
  }
  return out;
}

}  // namespace velmora::test
