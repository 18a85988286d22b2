// Stretched drawing in the default mode: each pixel of the destination rectangle merges the
// block of window pixels that it stands for by a bitwise AND, rows first (per window column,
// as the rows of a block come), then columns. Shrinking folds dropped pixels into kept ones,
// enlarging repeats pixels. What is merged is the rule's (merge_bits.h, merge_opaque_colors.h):
// Start(columns) before the rows of a block, Add(row, first window column) for each, and
// Result(from, to, color) for a block of columns, false where the pixel is left as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/draw/merge_bits.h"
#include "graphics/draw/merge_opaque_colors.h"
#include "graphics/draw/stretch_sink.h"

namespace velmora::graphics {

template <class Rule>
class MergeSink : public StretchSink {
 public:
  MergeSink(const StretchPlan& plan, const RowShape& shape, TBitmap dest);

  bool Wants(int y) const override;
  int LastWantedRow() const override;
  void Take(const PictureRow& row) override;

 private:
  Rule rule_;
  std::vector<SourceBlock> columns_;  // the window's columns merged into each clipped destination column
  std::vector<SourceBlock> rows_;     // the window's rows merged into each clipped destination row
  int blockStart_ = -1;               // the block of rows being read
  int rowsLeft_ = 0;
  std::vector<std::uint32_t> colors_;  // one merged destination row
  std::vector<std::uint8_t> drawn_;    // whether its pixel is drawn
};

extern template class MergeSink<MergeBits>;
extern template class MergeSink<MergeOpaqueColors>;

}  // namespace velmora::graphics
