// The merge rule of a picture drawn through its mask in the default mode, for MergeSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/core/row_consumer.h"

namespace velmora::graphics {

// A picture with a mask: a block takes the AND of the colours of its opaque pixels, and a
// wholly transparent block leaves the bitmap as it was.
class MergeOpaqueColors {
 public:
  explicit MergeOpaqueColors(const RowShape& shape) : bytesPerPixel_(shape.bytesPerPixel) {}
  void Start(int columns);
  void Add(const PictureRow& row, int firstColumn);
  bool Result(int from, int to, std::uint32_t& color) const;

 private:
  int bytesPerPixel_;
  std::vector<std::uint32_t> merged_;
  std::vector<std::uint8_t> opaque_;
};

}  // namespace velmora::graphics
