/*
 * The constructor does the pixel work in one pass over the common area, writing a difference byte
 * for each pixel and counting it in a 256-bin histogram while it tracks the maximum. Questions
 * about shares are then answered from the histogram, without walking the pixels again.
 */
#include "compare/difference_map.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::compare {

DifferenceMap::DifferenceMap(const RgbImage& a, const RgbImage& b) {
  CheckLayout(a);
  CheckLayout(b);
  width_ = std::min(a.width, b.width);
  height_ = std::min(a.height, b.height);
  values_.resize(ImageBytes(width_, height_, 1));
  for (int y = 0; y < height_; ++y) {
    const auto rowA = a.Row(y);
    const auto rowB = b.Row(y);
    std::uint8_t* out = &values_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)];
    for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
      int largest = 0;
      for (std::size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(rowA[x * 3 + c] - rowB[x * 3 + c]));
      out[x] = static_cast<std::uint8_t>(largest);
      ++histogram_[static_cast<std::size_t>(largest)];
      max_ = std::max(max_, out[x]);
    }
  }
}

std::span<const std::uint8_t> DifferenceMap::Row(int y) const {
  const auto stride = static_cast<std::size_t>(width_);
  return std::span<const std::uint8_t>(values_).subspan(static_cast<std::size_t>(y) * stride, stride);
}

double DifferenceMap::ShareAbove(int threshold) const {
  if (values_.empty() || threshold >= 255) return 0.0;
  // Strictly above means a threshold of 10 sums bins 11 to 255. A negative one starts at bin 0, so
  // the count equals the number of pixels.
  const int first = threshold < 0 ? 0 : threshold + 1;
  std::uint64_t count = 0;
  for (int d = first; d < 256; ++d) count += histogram_[static_cast<std::size_t>(d)];
  return static_cast<double>(count) / static_cast<double>(values_.size());
}

}  // namespace velmora::compare
