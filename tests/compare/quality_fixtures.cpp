/*
 * Makes repeatable test pictures from integer formulas and derives changed copies of them.
 * MakePicture asks PixelOf for each pixel and stores the result as bytes; ApplyChange then works
 * on a copy, leaving its input untouched. Nothing depends on the platform's random generator or on
 * floating point, so the same arguments give the same bytes. Altering a formula changes the
 * pictures behind the expected figures in the quality table.
 */
#include "quality_fixtures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace velmora::compare::testing {

namespace {

// Every recipe yields channels from 0 to 255, so MakePicture's cast to a byte loses nothing.
std::array<int, 3> PixelOf(Picture picture, int x, int y, int width, int height) {
  switch (picture) {
    case Picture::Gradient:
      // The max keeps the divisor at 1 when a side is one pixel long; the coordinate is then 0,
      // and so is the channel. At width 4, x = 1 gives 255 / 3 = 85.
      return {x * 255 / std::max(width - 1, 1), y * 255 / std::max(height - 1, 1),
              (x + y) * 255 / std::max(width + height - 2, 1)};
    case Picture::Checker:
      // Squares of 3 x 3 pixels: at y = 0, x = 0 to 2 are dark and x = 3 to 5 bright.
      return (x / 3 + y / 3) % 2 ? std::array<int, 3>{230, 200, 40} : std::array<int, 3>{20, 60, 120};
    case Picture::Texture: return {(x * x + y * y) % 256, (x * y * 3) % 256, (x * 13 + y * 7) % 256};
    case Picture::Flat: return {100, 100, 100};
  }
  throw std::logic_error("unknown picture");
}

}  // namespace

RgbImage MakePicture(Picture picture, int width, int height) {
  RgbImage image = MakeRgbImage(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto px = PixelOf(picture, x, y, width, height);
      for (int c = 0; c < 3; ++c) image.Row(y)[static_cast<std::size_t>(x * 3 + c)] = static_cast<std::uint8_t>(px[c]);
    }
  }
  return image;
}

// amount is read by Noise and Darken only and seed by Noise only; the other changes ignore them.
RgbImage ApplyChange(const RgbImage& image, Change change, int amount, unsigned seed) {
  RgbImage out = image;
  switch (change) {
    case Change::Same: break;
    case Change::Noise: {
      std::uint32_t state = seed;
      for (auto& v : out.rgb) {
        // Unsigned arithmetic wraps by definition and the mask keeps 31 bits, so a seed gives one
        // fixed sequence, used up byte by byte in storage order.
        state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
        // Maps the upper bits to -amount..amount: for 60 the remainder by 121 is 0..120, less 60
        // gives -60..60.
        const int d = static_cast<int>((state >> 16) % static_cast<std::uint32_t>(2 * amount + 1)) - amount;
        v = static_cast<std::uint8_t>(std::clamp(v + d, 0, 255));
      }
      break;
    }
    case Change::Shift:
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          // Each pixel takes its right neighbour; the last column has none and repeats itself, so
          // a picture one pixel wide stays unchanged.
          const int from = std::min(x + 1, image.width - 1);
          for (int c = 0; c < 3; ++c) {
            out.Row(y)[static_cast<std::size_t>(x * 3 + c)] = image.Row(y)[static_cast<std::size_t>(from * 3 + c)];
          }
        }
      }
      break;
    case Change::Invert:
      for (auto& v : out.rgb) v = static_cast<std::uint8_t>(255 - v);
      break;
    case Change::Darken:
      for (auto& v : out.rgb) v = static_cast<std::uint8_t>(std::max(v - amount, 0));
      break;
  }
  return out;
}

}  // namespace velmora::compare::testing
