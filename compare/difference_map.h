// Where two thumbnails of one picture differ, pixel by pixel. The two may differ in size
// by a pixel (each method rounds the shorter side its own way), so the map covers their
// common area: both aligned at the top-left corner, the smaller width by the smaller height.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "compare/rgb_image.h"

namespace velmora::compare {

class DifferenceMap {
 public:
  // Throws std::invalid_argument when either picture's bytes do not match its size.
  // An empty common area gives an empty map.
  DifferenceMap(const RgbImage& a, const RgbImage& b);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The largest of |a - b| over R, G and B, one byte per pixel.
  std::span<const std::uint8_t> Row(int y) const;
  std::uint8_t At(int x, int y) const { return Row(y)[static_cast<std::size_t>(x)]; }

  // The largest difference anywhere (0 for an empty map).
  std::uint8_t Max() const { return max_; }
  // The fraction of pixels whose difference is strictly above threshold, 0 to 1 (0 for an
  // empty map). A threshold below 0 counts every pixel, one of 255 or more none.
  double ShareAbove(int threshold) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> values_;
  std::array<std::uint64_t, 256> histogram_{};
  std::uint8_t max_ = 0;
};

}  // namespace velmora::compare
