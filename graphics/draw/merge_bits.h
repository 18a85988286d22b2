// The merge rule of a 1-bit picture in the default mode, for MergeSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/core/row_consumer.h"

namespace velmora::graphics {

// Kept on purpose: docs/behaviour.md#one-bit-and
// A picture of 1 bit per pixel: a 0 bit wins over 1 bits, and the result takes the colour of
// its bit.
class MergeBits {
 public:
  explicit MergeBits(const RowShape& shape) : colors_{shape.bitColors[0], shape.bitColors[1]} {}
  void Start(int columns) { merged_.assign(static_cast<std::size_t>(columns), 1); }
  void Add(const PictureRow& row, int firstColumn);
  // The merged block of window columns [from, to): always drawn.
  bool Result(int from, int to, std::uint32_t& color) const;

 private:
  std::uint32_t colors_[2];
  std::vector<std::uint8_t> merged_;
};

}  // namespace velmora::graphics
