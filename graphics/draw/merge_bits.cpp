/*
 * Folds the rows of a block into one bit per window column, then ANDs a range of those bits into
 * the index of one of two colours.
 */
#include "graphics/draw/merge_bits.h"

#include "graphics/core/pixel_format.h"

namespace velmora::graphics {

void MergeBits::Add(const PictureRow& row, int firstColumn) {
  const int columns = static_cast<int>(merged_.size());
  for (int i = 0; i < columns; ++i) {
    merged_[static_cast<std::size_t>(i)] &= static_cast<std::uint8_t>(IndexAt(row.bits, 1, firstColumn + i));
  }
}

bool MergeBits::Result(int from, int to, std::uint32_t& color) const {
  // 1 is neutral for AND: column bits 1, 0, 1 give 0, hence colors_[0].
  std::uint8_t value = 1;
  for (int i = from; i < to; ++i) value &= merged_[static_cast<std::size_t>(i)];
  color = colors_[value];
  return true;
}

}  // namespace velmora::graphics
