// ScaleImage: block averaging when the picture shrinks, a partly blended enlargement when
// it grows. The result is fixed to the last bit; see resample.cpp for the rules.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/draw/exact_divider.h"

namespace velmora::graphics {

struct ScaledSize {
  int width = 0, height = 0;
  friend bool operator==(const ScaledSize&, const ScaledSize&) = default;
};

// nearest(W * f) by nearest(H * f), each product in extended precision, halves to even.
ScaledSize ScaleImageSize(int width, int height, double factor);

// The pieces of the shrinking, for code that shrinks rows as they are read.
//
// Inclusive source indices [first, last] averaged into one destination index.
struct ShrinkBlock {
  int first = 0, last = 0;
};
// The blocks of a shrink by factor from srcLength to dstLength indices, one per destination
// index: nearest(i / f) to nearest((i + 1) / f) - 1 in extended precision, cut back to the
// last source index. Neighbouring blocks never have a gap; the last ones may share an index.
std::vector<ShrinkBlock> ShrinkBlocks(int srcLength, int dstLength, double factor);
// sum / count rounded to nearest, a half going to the even neighbour, exactly.
// Rounding up or not goes by the data, as often one way as the other: computed, not
// branched on, since a mispredicted branch per sample costs more than the division.
inline std::uint8_t RoundedMean(std::uint64_t sum, std::uint64_t count) {
  const std::uint64_t q = sum / count;
  const std::uint64_t twiceRest = (sum % count) * 2;
  const std::uint64_t up = std::uint64_t{twiceRest > count} | (std::uint64_t{twiceRest == count} & q);
  return static_cast<std::uint8_t>(q + (up & 1));
}
// The same for a sum below 2^32, with its count's divider.
inline std::uint8_t RoundedMean(std::uint32_t sum, const ExactDivider& count) {
  const std::uint32_t q = count.Divide(sum);
  const std::uint64_t twiceRest = std::uint64_t{sum - q * count.Divisor()} * 2;
  const std::uint32_t up =
      std::uint32_t{twiceRest > count.Divisor()} | (std::uint32_t{twiceRest == count.Divisor()} & q);
  return static_cast<std::uint8_t>(q + (up & 1));
}

// The enlargement ("enlarging or keeping the width"): dest, already of its size in pf24bit,
// from source, a pf24bit picture no wider than dest. Each thumbnail pixel blends up to four
// neighbours with weights from the ratio of the widths, in double precision.
void Enlarge(const TBitmap& source, TBitmap& dest);

// Changes source to pf24bit in place, gives dest the scaled size in pf24bit and writes
// every pixel of it: the smooth sink fed by the bitmap's rows. A scaled side of 0 leaves dest
// without pixels.
void ScaleImage(TBitmap& source, TBitmap& dest, double factor);

}  // namespace velmora::graphics
