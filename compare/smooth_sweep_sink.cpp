// The means are divisions in double precision, exact as they stand (see NearestMean); fast-math
// would turn them into multiplications by a reciprocal and change thumbnail bytes.
#include "compare/smooth_sweep_sink.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "graphics/core/limits.h"

#if defined(__FAST_MATH__)
#error "smooth_sweep_sink.cpp must not be built with fast-math: its rounding is part of the thumbnails"
#endif

namespace velmora::compare {

using graphics::KernelPair;
using graphics::OverBlack;
using graphics::PictureRow;
using graphics::PixelArena;
using graphics::RowShape;
using graphics::ScaledSize;
using graphics::ScaleImageSize;
using graphics::ShrinkBlock;
using graphics::ShrinkBlocks;
using graphics::SmoothSink;
using graphics::TBitmap;
using graphics::TPixelFormat;

namespace {

// sum / count rounded to nearest, a half going to the even neighbour: RoundedMean's result for
// a mean of bytes (sum at most 255 x count) over count below 2^25. The quotient in double is
// correctly rounded, within 2^-45 of the true one, while a true quotient that is not a whole
// number and a half lies at least 1 / (2 count) > 2^-26 from one: the two round alike, and a
// true half is exact in double. Adding 1.5 x 2^52 leaves no bits for a fraction, so the sum is
// rounded to whole in the default rounding mode (to nearest, a half to even), and that whole
// number is the low bits of the sum. Unlike the integer divider, the processor does this for
// several values at once.
inline std::uint8_t NearestMean(std::uint32_t sum, double count) {
  const double rounded = static_cast<double>(sum) / count + 0x1.8p52;
  return static_cast<std::uint8_t>(std::bit_cast<std::uint64_t>(rounded));
}

// One thumbnail row: each value's block sum (the difference at the end less the difference at
// the start, modulo 2^32) over the block's pixels. The divisions bound the sweep's smooth
// thumbnails; with AVX2 (chosen at run time) the processor does four at once, not two.
void FinishRowPlain(const std::uint32_t* __restrict end, const std::uint32_t* __restrict start,
                    const double* __restrict counts, std::uint8_t* __restrict out, std::size_t values) {
  for (std::size_t i = 0; i < values; ++i) out[i] = NearestMean(end[i] - start[i], counts[i]);
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
__attribute__((target("avx2"))) void FinishRowAvx2(const std::uint32_t* __restrict end,
                                                   const std::uint32_t* __restrict start,
                                                   const double* __restrict counts, std::uint8_t* __restrict out,
                                                   std::size_t values) {
  for (std::size_t i = 0; i < values; ++i) out[i] = NearestMean(end[i] - start[i], counts[i]);
}
#endif

// The row's running sums from the left added into the prefix, one column at a time: the prefix
// before the row plus them is the prefix after it.
template <int kBytesPerPixel>
void AddRow(const std::uint8_t* __restrict pixels, std::size_t count, std::uint32_t* __restrict prefix) {
  std::uint32_t b = 0, g = 0, r = 0;
  for (std::size_t x = 0; x < count; ++x) {
    const std::uint8_t* p = pixels + x * kBytesPerPixel;
    b += p[0];
    g += p[1];
    r += p[2];
    prefix[x * 3 + 3] += b;
    prefix[x * 3 + 4] += g;
    prefix[x * 3 + 5] += r;
  }
}

}  // namespace

const KernelPair<SweepRowFunction>& SweepRowKernels() {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static constexpr KernelPair<SweepRowFunction> kernels{FinishRowPlain, FinishRowAvx2};
#else
  static constexpr KernelPair<SweepRowFunction> kernels{FinishRowPlain, FinishRowPlain};
#endif
  return kernels;
}

SmoothSweepSink::SmoothSweepSink(const RowShape& shape, std::span<const double> factors,
                                 std::shared_ptr<PixelArena> arena)
    : width_(shape.width), height_(shape.height), alpha_(shape.alpha), arena_(std::move(arena)) {
  sizes_.reserve(factors.size());
  for (const double factor : factors) {
    Size size;
    auto shrink = std::make_unique<Shrink>();
    if (SetUpShrink(factor, *shrink)) {
      size.shrink = std::move(shrink);
      shrinking_.push_back(size.shrink.get());
      wanted_ = true;
    } else {
      size.whole = std::make_unique<SmoothSink>(shape, factor, TBitmap());
      whole_.push_back(size.whole.get());
      wanted_ = wanted_ || size.whole->LastWantedRow() >= 0;
    }
    sizes_.push_back(std::move(size));
  }
  if (shrinking_.empty()) return;
  prefix_.assign((usedPixels_ + 1) * 3, 0);
  std::size_t widest = 0;
  for (const Shrink* s : shrinking_) widest = std::max(widest, s->columns.size() / 2 * 3);
  differences_.resize(widest);
}

// The steps SmoothSink's constructor takes, in its order, so that a size fails here as it fails
// there; then whether every block's sum fits 32 bits, the prefix's width (and a bound
// NearestMean needs).
bool SmoothSweepSink::SetUpShrink(double factor, Shrink& shrink) {
  const ScaledSize size = ScaleImageSize(width_, height_, factor);
  // Kept on purpose: docs/behaviour.md#width-decides
  // Only the widths decide between shrinking and enlarging.
  if (size.width <= 0 || size.height <= 0 || width_ <= 0 || height_ <= 0 || size.width >= width_) return false;
  // The 24-bit pixels allocated at once (SmoothSink sizes a white device bitmap and then
  // converts it): every byte is written here, and a sweep holds hundreds of thumbnails.
  shrink.thumbnail.SetPixelFormat(TPixelFormat::pf24bit);
  shrink.thumbnail.SetPixelArena(arena_);
  shrink.thumbnail.SetSize(size.width, size.height);
  if (!shrink.thumbnail.HasPixels()) return false;
  CheckPixelBudget(width_, height_, shrink.thumbnail.Limits());

  const std::vector<ShrinkBlock> columns = ShrinkBlocks(width_, size.width, factor);
  const std::vector<ShrinkBlock> rows = ShrinkBlocks(height_, size.height, factor);
  int tallest = 0, widest = 0;
  for (const ShrinkBlock& b : rows) tallest = std::max(tallest, b.last - b.first + 1);
  for (const ShrinkBlock& b : columns) widest = std::max(widest, b.last - b.first + 1);
  if (std::uint64_t{0xFF} * static_cast<std::uint64_t>(tallest) * static_cast<std::uint64_t>(widest) > UINT32_MAX) {
    return false;
  }

  shrink.columns.reserve(columns.size() * 2);
  for (const ShrinkBlock& b : columns) {
    shrink.columns.push_back(static_cast<std::uint32_t>(b.first) * 3);
    shrink.columns.push_back(static_cast<std::uint32_t>(b.last + 1) * 3);
  }
  shrink.blocks.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int blockRows = rows[i].last - rows[i].first + 1;
    auto kept = std::find(shrink.heights.begin(), shrink.heights.end(), blockRows);
    if (kept == shrink.heights.end()) {
      std::vector<double> counts(columns.size() * 3);
      for (std::size_t x = 0; x < columns.size(); ++x) {
        const int count = blockRows * (columns[x].last - columns[x].first + 1);
        counts[x * 3] = counts[x * 3 + 1] = counts[x * 3 + 2] = count;
      }
      shrink.counts.push_back(std::move(counts));
      shrink.heights.push_back(blockRows);
      kept = shrink.heights.end() - 1;
    }
    shrink.blocks.push_back(
        RowBlock{rows[i].first, rows[i].last, static_cast<int>(i), static_cast<int>(kept - shrink.heights.begin())});
  }
  lastUsedRow_ = std::max(lastUsedRow_, rows.back().last);
  usedPixels_ = std::max(usedPixels_, static_cast<std::size_t>(columns.back().last) + 1);
  return true;
}

// Rows coming from the bottom up see the blocks mirrored: the last block first, each from its
// last row to its first.
void SmoothSweepSink::OrderBlocks(bool decreasing) {
  ordered_ = true;
  decreasing_ = decreasing;
  for (Shrink* s : shrinking_) {
    std::vector<RowBlock>& blocks = s->blocks;
    if (decreasing) {
      std::reverse(blocks.begin(), blocks.end());
      for (RowBlock& b : blocks) b = RowBlock{height_ - 1 - b.end, height_ - 1 - b.start, b.row, b.counts};
    }
    // Neighbouring blocks follow one another, so mostly one is open at a time; the last ones
    // may share rows, and then as many are open as share the row.
    s->slots = 1;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      std::size_t j = i;
      while (j > 0 && blocks[j - 1].end >= blocks[i].start) --j;
      s->slots = std::max(s->slots, i - j + 1);
    }
    // Blocks starting at the first row start from an empty prefix.
    s->snapshots.assign(s->slots * s->columns.size() / 2 * 3, 0);
    while (s->nextStart < blocks.size() && blocks[s->nextStart].start <= 0) ++s->nextStart;
  }
}

void SmoothSweepSink::Take(const PictureRow& row) {
  if (!ordered_) OrderBlocks(height_ > 1 && row.y == height_ - 1);
  for (SmoothSink* whole : whole_) {
    if (whole->Wants(row.y)) whole->Take(row);
  }
  if (shrinking_.empty()) return;
  // Rows below every block change no block's sum.
  if (row.y <= lastUsedRow_) AddToPrefix(row);
  const int step = decreasing_ ? height_ - 1 - row.y : row.y;
  for (Shrink* s : shrinking_) FinishAndStart(*s, step);
}

void SmoothSweepSink::AddToPrefix(const PictureRow& row) {
  const std::uint8_t* pixels = row.pixels.data();
  int bytesPerPixel = static_cast<int>(row.pixels.size() / static_cast<std::size_t>(width_));
  if (alpha_) {
    // Drawn over black, as the conversion of a picture with partial transparency draws it.
    overBlack_.resize(usedPixels_ * 3);
    for (std::size_t x = 0; x < usedPixels_; ++x) {
      const std::uint8_t* p = pixels + x * 4;
      overBlack_[x * 3 + 0] = OverBlack(p[0], p[3]);
      overBlack_[x * 3 + 1] = OverBlack(p[1], p[3]);
      overBlack_[x * 3 + 2] = OverBlack(p[2], p[3]);
    }
    pixels = overBlack_.data();
    bytesPerPixel = 3;
  }
  if (bytesPerPixel == 3) {
    AddRow<3>(pixels, usedPixels_, prefix_.data());
  } else {
    AddRow<4>(pixels, usedPixels_, prefix_.data());
  }
}

// Kept on purpose: docs/behaviour.md#stored-values-averaged
// Each thumbnail pixel is the rounded mean of its block. The prefix wraps, but a block's sum
// fits 32 bits, so the difference of the prefix values is the sum exactly.
void SmoothSweepSink::FinishAndStart(Shrink& s, int step) {
  const std::vector<RowBlock>& blocks = s.blocks;
  const bool finishes = s.nextFinish < s.nextStart && blocks[s.nextFinish].end <= step;
  const bool starts = s.nextStart < blocks.size() && blocks[s.nextStart].start <= step + 1;
  if (!finishes && !starts) return;
  const std::size_t values = s.columns.size() / 2 * 3;
  const std::uint32_t* prefix = prefix_.data();
  // Each thumbnail column's differences of the prefix across it: the column's sums over the
  // rows so far, from which a block's sums are the part after its start.
  std::uint32_t* differences = differences_.data();
  for (std::size_t x = 0, i = 0; i < values; x += 2, i += 3) {
    const std::uint32_t from = s.columns[x], to = s.columns[x + 1];
    differences[i + 0] = prefix[to + 0] - prefix[from + 0];
    differences[i + 1] = prefix[to + 1] - prefix[from + 1];
    differences[i + 2] = prefix[to + 2] - prefix[from + 2];
  }
  // An earlier block is finished before a later one starts: they may share a slot.
  for (; s.nextFinish < s.nextStart && blocks[s.nextFinish].end <= step; ++s.nextFinish) {
    const RowBlock& block = blocks[s.nextFinish];
    const std::uint32_t* start = &s.snapshots[(s.nextFinish % s.slots) * values];
    const std::vector<double>& counts = s.counts[static_cast<std::size_t>(block.counts)];
    SweepRowKernels().Chosen()(differences, start, counts.data(), s.thumbnail.MutableRow(block.row).data(), values);
  }
  for (; s.nextStart < blocks.size() && blocks[s.nextStart].start <= step + 1; ++s.nextStart) {
    std::memcpy(&s.snapshots[(s.nextStart % s.slots) * values], differences, values * sizeof(std::uint32_t));
  }
}

TBitmap SmoothSweepSink::TakeThumbnail(std::size_t index) {
  Size& size = sizes_.at(index);
  if (size.whole) return size.whole->TakeThumbnail();
  TBitmap thumbnail = std::move(size.shrink->thumbnail);
  *size.shrink = Shrink();  // its blocks, counts and snapshots, no longer needed
  return thumbnail;
}

}  // namespace velmora::compare
