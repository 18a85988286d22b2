#include "graphics/draw/merge_sink.h"

#include <algorithm>
#include <utility>

namespace velmora::graphics {

template <class Rule>
MergeSink<Rule>::MergeSink(const StretchPlan& plan, const RowShape& shape, TBitmap dest)
    : StretchSink(plan, std::move(dest)), rule_(shape) {
  if (!Draws()) return;
  for (int x = clip_.x0; x < clip_.x1; ++x) {
    columns_.push_back(AndBlock(x - destRect_.Left, window_.Width(), destRect_.Width()));
  }
  for (int y = clip_.y0; y < clip_.y1; ++y) {
    SourceBlock block = AndBlock(y - destRect_.Top, window_.Height(), destRect_.Height());
    rows_.push_back(SourceBlock{window_.Top + block.x0, window_.Top + block.x1});
  }
  colors_.resize(columns_.size());
  drawn_.resize(columns_.size());
}

// The blocks of neighbouring destination rows follow one another without a gap, or are the
// same row (an enlargement), so the rows between the first and the last block are all read.
template <class Rule>
bool MergeSink<Rule>::Wants(int y) const {
  return !rows_.empty() && y >= rows_.front().x0 && y < rows_.back().x1;
}

template <class Rule>
int MergeSink<Rule>::LastWantedRow() const {
  return rows_.empty() ? -1 : rows_.back().x1 - 1;
}

// A block's rows come one after another, in either order: its first row starts the merge and
// its last finishes the destination rows that stand for it.
template <class Rule>
void MergeSink<Rule>::Take(const PictureRow& row) {
  const auto first =
      std::lower_bound(rows_.begin(), rows_.end(), row.y, [](const SourceBlock& b, int y) { return b.x1 <= y; });
  if (first == rows_.end() || first->x0 > row.y) return;
  if (first->x0 != blockStart_) {
    blockStart_ = first->x0;
    rowsLeft_ = first->x1 - first->x0;
    rule_.Start(window_.Width());
  }
  rule_.Add(row, window_.Left);
  if (--rowsLeft_ > 0) return;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    drawn_[i] = rule_.Result(columns_[i].x0, columns_[i].x1, colors_[i]) ? 1 : 0;
  }
  for (auto it = first; it != rows_.end() && it->x0 == first->x0; ++it) {
    const auto out = dest_.MutableRow(clip_.y0 + static_cast<int>(it - rows_.begin()));
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (drawn_[i]) PutColor(out, destBytes_, clip_.x0 + static_cast<int>(i), colors_[i]);
    }
  }
}

template class MergeSink<MergeBits>;
template class MergeSink<MergeOpaqueColors>;

}  // namespace velmora::graphics
