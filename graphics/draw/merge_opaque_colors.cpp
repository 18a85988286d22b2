/*
 * Keeps for each window column the AND of its opaque pixels' colours and a flag that there was
 * one, from which Result merges a range of columns. Start has to precede each block's rows,
 * because Add only clears colour bits and sets flags.
 */
#include "graphics/draw/merge_opaque_colors.h"

#include <algorithm>

#include "graphics/core/pixel_format.h"

namespace velmora::graphics {

void MergeOpaqueColors::Start(int columns) {
  merged_.assign(static_cast<std::size_t>(columns), 0xFFFFFFu);
  opaque_.assign(static_cast<std::size_t>(columns), 0);
}

void MergeOpaqueColors::Add(const PictureRow& row, int firstColumn) {
  const int columns = static_cast<int>(merged_.size());
  for (int i = 0; i < columns; ++i) {
    const int x = firstColumn + i;
    if (IndexAt(row.mask, 1, x) != 0) continue;
    const std::uint8_t* p = &row.pixels[static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel_)];
    // For example, 0xF0F0F0 and 0xFF00FF merge to 0xF000F0.
    merged_[static_cast<std::size_t>(i)] &= PackBgr(p[2], p[1], p[0]);
    opaque_[static_cast<std::size_t>(i)] = 1;
  }
}

bool MergeOpaqueColors::Result(int from, int to, std::uint32_t& color) const {
  std::uint32_t merged = 0xFFFFFFu;
  bool any = false;
  for (int i = from; i < to; ++i) {
    // Without the flag, a column still at its starting 0xFFFFFF would pass for a white opaque one.
    if (!opaque_[static_cast<std::size_t>(i)]) continue;
    merged &= merged_[static_cast<std::size_t>(i)];
    any = true;
  }
  color = merged;
  return any;
}

}  // namespace velmora::graphics
