/*
 * The constructor works out which window column and row each clipped destination column and row
 * takes. Wants and LastWantedRow answer from these lists, and Take writes an arriving row into
 * every destination row that picked it. The row list ascends, which the binary search in Take and
 * the use of its last entry as the last wanted row both rely on.
 */
#include "graphics/draw/pick_sink.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmora::graphics {

template <class Rule>
PickSink<Rule>::PickSink(const StretchPlan& plan, const RowShape& shape, TBitmap dest)
    : StretchSink(plan, std::move(dest)), sourceBytes_(shape.bytesPerPixel) {
  // The lists then stay empty, so Wants refuses every row and LastWantedRow gives -1.
  if (!Draws()) return;
  for (int x = clip_.x0; x < clip_.x1; ++x) {
    // Counted from the rectangle's edge, not the clip's, so clipping does not shift the picks: 10
    // columns drawn as 4 take 0, 2, 5, 7, and with the first clipped away still 2, 5, 7.
    columns_.push_back(window_.Left + NearestIndex(x - destRect_.Left, window_.Width(), destRect_.Width()));
  }
  for (int y = clip_.y0; y < clip_.y1; ++y) {
    rows_.push_back(window_.Top + NearestIndex(y - destRect_.Top, window_.Height(), destRect_.Height()));
  }
  if (!rows_.empty() && rows_.back() >= 0) {
    picked_.assign(static_cast<std::size_t>(rows_.back()) + 1, false);
    for (int y : rows_) {
      // A negative row cast to size_t would index far outside the flags.
      if (y >= 0) picked_[static_cast<std::size_t>(y)] = true;
    }
  }
}

template <class Rule>
bool PickSink<Rule>::Wants(int y) const {
  return y >= 0 && static_cast<std::size_t>(y) < picked_.size() && picked_[static_cast<std::size_t>(y)];
}

template <class Rule>
int PickSink<Rule>::LastWantedRow() const {
  return rows_.empty() ? -1 : rows_.back();
}

template <class Rule>
template <int kSrcBytes, int kDstBytes>
void PickSink<Rule>::PickRow(const std::uint8_t* in, std::uint8_t* out) const {
  out += static_cast<std::size_t>(clip_.x0) * kDstBytes;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    std::uint8_t* q = out + i * kDstBytes;
    Rule::Put(in + static_cast<std::size_t>(columns_[i]) * kSrcBytes, q);
    if constexpr (kDstBytes == 4) q[3] = 0;
  }
}

// The destination rows that pick row y: the first is picked, the others (an enlargement)
// copy it, unless the rule mixes with what each of them holds.
template <class Rule>
void PickSink<Rule>::Take(const PictureRow& row) {
  // Two rows enlarged to six give 0, 0, 0, 1, 1, 1, so row 1 finds entries 3 to 5; a row nobody
  // picked gives an empty range.
  const auto [first, last] = std::equal_range(rows_.begin(), rows_.end(), row.y);
  for (auto it = first; it != last; ++it) {
    const int y = clip_.y0 + static_cast<int>(it - rows_.begin());
    std::uint8_t* out = dest_.MutableRow(y).data();
    if (it != first && !Rule::kReadsDestination) {
      // Only the clipped span is copied, which leaves the pixels on either side of it as they
      // were.
      const std::size_t from = static_cast<std::size_t>(clip_.x0) * static_cast<std::size_t>(destBytes_);
      const std::size_t bytes = columns_.size() * static_cast<std::size_t>(destBytes_);
      std::memcpy(out + from, dest_.Row(clip_.y0 + static_cast<int>(first - rows_.begin())).data() + from, bytes);
      continue;
    }
    const std::uint8_t* in = row.pixels.data();
    if (sourceBytes_ == 3) {
      destBytes_ == 4 ? PickRow<3, 4>(in, out) : PickRow<3, 3>(in, out);
    } else {
      destBytes_ == 4 ? PickRow<4, 4>(in, out) : PickRow<4, 3>(in, out);
    }
  }
}

template class PickSink<CopyColor>;
template class PickSink<MixOverDestination>;

}  // namespace velmora::graphics
