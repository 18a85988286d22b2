/*
 * Builds two thumbnails in one pass over a picture's rows: a smooth one from block means, and a
 * stretched one by picking or AND-merging pixels. The constructor lays out the blocks and picks; a
 * merge must be set up before the first row, after which rows go through the Add method that fits
 * their data, and the Take methods move the bitmaps out. For the smooth side, column sums stay
 * open in AddToBlocks until their block is full, then FinishRow writes the means. Progress is
 * counted in rows left per block, so a row given twice would close a block too early.
 */
#include "graphics/draw/thumbnail_sink.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "graphics/draw/stretch.h"

namespace velmora::graphics {

ThumbnailSink::ThumbnailSink(int width, int height, double factor, ScaledSize stretchedSize)
    : pictureWidth_(width), pictureHeight_(height) {
  const ScaledSize smoothSize = ScaleImageSize(width, height, factor);
  smoothColumns_ = ShrinkBlocks(width, smoothSize.width, factor);
  smoothRows_ = ShrinkBlocks(height, smoothSize.height, factor);
  // Columns right of the last block are never summed; if that block ends at column 99, 300 bytes
  // of each row are used.
  usedBytes_ = static_cast<std::size_t>(smoothColumns_.back().last + 1) * 3;
  pickColumns_ = NearestMap(width, stretchedSize.width);
  pickRows_ = NearestMap(height, stretchedSize.height);
  // The two thumbnails may stop at different rows, so the later one decides how far reading must
  // go.
  lastWanted_ = std::max(smoothRows_.back().last, pickRows_.back());
  int tallest = 0;
  for (const ShrinkBlock& b : smoothRows_) tallest = std::max(tallest, b.last - b.first + 1);
  for (const ShrinkBlock& b : smoothColumns_) widestColumn_ = std::max(widestColumn_, b.last - b.first + 1);
  // The quotient is 257, and 257 x 255 = 65535 just fits 16 bits. One width is chosen for all
  // blocks by the tallest, so a row's sums are always in the same vector.
  wideSums_ = tallest > 0xFFFF / 0xFF;

  // As ScaleImage gives its destination its size and format, and as the stretched routine
  // sizes its new bitmap: every pixel is then written below.
  smooth_.SetSize(smoothSize.width, smoothSize.height);
  smooth_.SetPixelFormat(TPixelFormat::pf24bit);
  stretched_.SetSize(stretchedSize.width, stretchedSize.height);
  PrepareDestination(stretched_);
}

bool ThumbnailSink::Wants(int y) const {
  // A merge folds even dropped rows into kept ones, so none can be skipped.
  if (mergeBits_ || mergeMasked_) return true;
  // Past the last smooth block only picked rows matter. The bisection relies on pickRows_ never
  // decreasing.
  return y <= smoothRows_.back().last || std::binary_search(pickRows_.begin(), pickRows_.end(), y);
}

template <typename Acc>
void ThumbnailSink::AddToSums(const std::uint8_t* __restrict pixels, int bytesPerPixel, Acc* __restrict sums) const {
  // With three bytes per pixel, bytes and sums line up one to one. With four, j steps past the
  // fourth byte while the sums stay packed in threes.
  if (bytesPerPixel == 3) {
    for (std::size_t i = 0; i < usedBytes_; ++i) sums[i] = static_cast<Acc>(sums[i] + pixels[i]);
  } else {
    for (std::size_t i = 0, j = 0; i < usedBytes_; i += 3, j += 4) {
      sums[i] = static_cast<Acc>(sums[i] + pixels[j]);
      sums[i + 1] = static_cast<Acc>(sums[i + 1] + pixels[j + 1]);
      sums[i + 2] = static_cast<Acc>(sums[i + 2] + pixels[j + 2]);
    }
  }
}

// Each thumbnail pixel is the rounded mean of its block; sums of whole integers are exact,
// so the order in which rows arrive does not matter.
template <typename Acc>
void ThumbnailSink::FinishRow(int row, const Acc* sums) {
  const ShrinkBlock rowBlock = smoothRows_[static_cast<std::size_t>(row)];
  const int blockRows = rowBlock.last - rowBlock.first + 1;
  std::uint8_t* out = smooth_.MutableRow(row).data();
  // The bound is computed in 64 bits so that the test itself cannot wrap. It allows blocks of up
  // to 16843009 pixels, since 255 times that is exactly UINT32_MAX.
  if (std::uint64_t{0xFF} * static_cast<std::uint64_t>(blockRows) * static_cast<std::uint64_t>(widestColumn_) <=
      UINT32_MAX) {
    // Every block's sum fits 32 bits, as in any picture within the pixel budget shrunk to a
    // thumbnail. A block's sum is then the difference of two running sums, right even where
    // the running sums wrap, and the mean needs no division.
    runningSums_.resize(usedBytes_ + 3);
    std::uint32_t* running = runningSums_.data();
    std::uint32_t b = 0, g = 0, r = 0;
    // The leading zero pixel lets a block at column 0 be handled like the others: entry k holds
    // the sum of the columns before k. Column sums 10, 20, 30 give 0, 10, 30, 60, so the block of
    // columns 1 to 2 is 60 - 10 = 50.
    running[0] = running[1] = running[2] = 0;
    for (std::size_t i = 0; i < usedBytes_; i += 3) {
      running[i + 3] = b += sums[i];
      running[i + 4] = g += sums[i + 1];
      running[i + 5] = r += sums[i + 2];
    }
    const std::vector<ExactDivider>& dividers = DividersFor(blockRows);
    for (std::size_t x = 0; x < smoothColumns_.size(); ++x) {
      const std::size_t from = static_cast<std::size_t>(smoothColumns_[x].first) * 3;
      const std::size_t to = static_cast<std::size_t>(smoothColumns_[x].last + 1) * 3;
      for (std::size_t c = 0; c < 3; ++c)
        out[x * 3 + c] = RoundedMean(running[to + c] - running[from + c], dividers[x]);
    }
    return;
  }
  // Larger blocks are added up directly in 64 bits, at the price of a real division per colour.
  for (std::size_t x = 0; x < smoothColumns_.size(); ++x) {
    std::uint64_t b = 0, g = 0, r = 0;
    for (int sx = smoothColumns_[x].first; sx <= smoothColumns_[x].last; ++sx) {
      const Acc* p = &sums[static_cast<std::size_t>(sx) * 3];
      b += p[0];
      g += p[1];
      r += p[2];
    }
    const std::uint64_t count = static_cast<std::uint64_t>(blockRows) *
                                static_cast<std::uint64_t>(smoothColumns_[x].last - smoothColumns_[x].first + 1);
    out[x * 3 + 0] = RoundedMean(b, count);
    out[x * 3 + 1] = RoundedMean(g, count);
    out[x * 3 + 2] = RoundedMean(r, count);
  }
}

const std::vector<ExactDivider>& ThumbnailSink::DividersFor(int blockRows) {
  for (const RowDividers& kept : dividers_) {
    // A set not yet filled has blockRows 0, which no block's height equals.
    if (kept.blockRows == blockRows) return kept.columns;
  }
  RowDividers& fresh = dividers_[nextDividers_];
  // The two sets are replaced in turn, so a returned reference holds its values only until a later
  // call refills that set.
  nextDividers_ = 1 - nextDividers_;
  fresh.blockRows = blockRows;
  fresh.columns.resize(smoothColumns_.size());
  for (std::size_t x = 0; x < smoothColumns_.size(); ++x) {
    // The product fits an int because FinishRow asks for dividers only after its 32-bit bound has
    // held.
    const int count = blockRows * (smoothColumns_[x].last - smoothColumns_[x].first + 1);
    fresh.columns[x] = ExactDivider(static_cast<std::uint32_t>(count));
  }
  return fresh.columns;
}

void ThumbnailSink::PickRow(int y, const std::uint8_t* pixels, int bytesPerPixel) {
  // The range holds the thumbnail rows that pick y. It is empty when y is dropped and longer than
  // one when rows repeat: with pickRows_ 0, 0, 1, 1, picture row 1 fills thumbnail rows 2 and 3.
  const auto [first, last] = std::equal_range(pickRows_.begin(), pickRows_.end(), y);
  if (first == last) return;
  const int y0 = static_cast<int>(first - pickRows_.begin());
  const int y1 = static_cast<int>(last - pickRows_.begin());
  std::uint8_t* out = stretched_.MutableRow(y0).data();
  for (std::size_t x = 0; x < pickColumns_.size(); ++x) {
    const std::uint8_t* p =
        pixels + static_cast<std::size_t>(pickColumns_[x]) * static_cast<std::size_t>(bytesPerPixel);
    std::uint8_t* q = out + x * 4;
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
    q[3] = 0;
  }
  // Repeated rows are copied from the first one rather than picked again.
  for (int ty = y0 + 1; ty < y1; ++ty) {
    std::copy_n(out, stretched_.RowBytes(), stretched_.MutableRow(ty).data());
  }
}

void ThumbnailSink::PickRowOverWhite(int y, const std::uint8_t* pixels) {
  const auto [first, last] = std::equal_range(pickRows_.begin(), pickRows_.end(), y);
  if (first == last) return;
  const int y0 = static_cast<int>(first - pickRows_.begin());
  const int y1 = static_cast<int>(last - pickRows_.begin());
  std::uint8_t* out = stretched_.MutableRow(y0).data();
  for (std::size_t x = 0; x < pickColumns_.size(); ++x) {
    const std::uint8_t* p = pixels + static_cast<std::size_t>(pickColumns_[x]) * 4;
    std::uint8_t* q = out + x * 4;
    // Colour 100 with alpha 128 gives (12800 + 32385 + 127) / 255 = 177.
    q[0] = OverWhite(p[0], p[3]);
    q[1] = OverWhite(p[1], p[3]);
    q[2] = OverWhite(p[2], p[3]);
    q[3] = 0;
  }
  for (int ty = y0 + 1; ty < y1; ++ty) {
    std::copy_n(out, stretched_.RowBytes(), stretched_.MutableRow(ty).data());
  }
}

void ThumbnailSink::AddRow(int y, const std::uint8_t* pixels, int bytesPerPixel) {
  PickRow(y, pixels, bytesPerPixel);
  AddToBlocks(y, pixels, bytesPerPixel);
}

void ThumbnailSink::AddRowWithAlpha(int y, const std::uint8_t* pixels) {
  PickRowOverWhite(y, pixels);
  // The stretched pick is done first because it may need rows below the last smooth block; the
  // blending over black is needed only above that point.
  if (y > smoothRows_.back().last) return;
  const std::size_t pixelsUsed = usedBytes_ / 3;
  overBlack_.resize(usedBytes_);
  std::uint8_t* __restrict out = overBlack_.data();
  for (std::size_t x = 0; x < pixelsUsed; ++x) {
    const std::uint8_t* p = pixels + x * 4;
    out[x * 3 + 0] = OverBlack(p[0], p[3]);
    out[x * 3 + 1] = OverBlack(p[1], p[3]);
    out[x * 3 + 2] = OverBlack(p[2], p[3]);
  }
  // The blended row is packed in threes and ends at usedBytes_, which is as far as AddToSums
  // reads.
  AddToBlocks(y, overBlack_.data(), 3);
}

void ThumbnailSink::AddToBlocks(int y, const std::uint8_t* pixels, int bytesPerPixel) {
  if (y > smoothRows_.back().last) return;
  // The thumbnail rows whose blocks hold y: blocks follow one another, the last ones may share
  // a row.
  auto block = std::lower_bound(smoothRows_.begin(), smoothRows_.end(), y,
                                [](const ShrinkBlock& b, int row) { return b.last < row; });
  // The search found the first block ending at or after y; the loop goes on while blocks also
  // start by y. With blocks 0 to 2 and 2 to 4, row 2 is added to both.
  for (; block != smoothRows_.end() && block->first <= y; ++block) {
    const int row = static_cast<int>(block - smoothRows_.begin());
    auto open = std::find_if(open_.begin(), open_.end(), [row](const OpenRow& o) { return o.row == row; });
    if (open == open_.end()) {
      OpenRow fresh;
      // A finished entry is taken over for its vectors, whose memory assign can reuse; assign also
      // clears the old sums.
      if (!spareRows_.empty()) {
        fresh = std::move(spareRows_.back());
        spareRows_.pop_back();
      }
      fresh.row = row;
      // Counting rows down, instead of waiting for the block's last row, makes the block finish
      // correctly in either row order.
      fresh.rowsLeft = block->last - block->first + 1;
      if (wideSums_) {
        fresh.wideSums.assign(usedBytes_, 0);
      } else {
        fresh.narrowSums.assign(usedBytes_, 0);
      }
      open_.push_back(std::move(fresh));
      // The iterator is taken anew because push_back may have moved the vector's storage.
      open = open_.end() - 1;
    }
    if (wideSums_) {
      AddToSums(pixels, bytesPerPixel, open->wideSums.data());
    } else {
      AddToSums(pixels, bytesPerPixel, open->narrowSums.data());
    }
    if (--open->rowsLeft == 0) {
      if (wideSums_) {
        FinishRow(open->row, open->wideSums.data());
      } else {
        FinishRow(open->row, open->narrowSums.data());
      }
      // The entry must be moved out before erase, which destroys or overwrites it and makes open
      // invalid. The loop itself walks smoothRows_, so it can continue.
      spareRows_.push_back(std::move(*open));
      open_.erase(open);
    }
  }
}

void ThumbnailSink::StartMerging() {
  // Without enlargement each AND block ends where the next begins, so a row belongs to exactly one
  // block; MergeRowOf and its single countdown depend on that. The throw comes before any merge
  // state is changed.
  if (stretched_.Width() > pictureWidth_ || stretched_.Height() > pictureHeight_) {
    throw std::logic_error("ThumbnailSink: a merged stretched thumbnail must not be larger than the picture");
  }
  mergeColumns_ = AndBlocks(pictureWidth_, stretched_.Width());
  mergeRows_ = AndBlocks(pictureHeight_, stretched_.Height());
  lastWanted_ = pictureHeight_ - 1;
}

void ThumbnailSink::MergeBits(std::uint32_t color0, std::uint32_t color1) {
  StartMerging();
  mergeBits_ = true;
  bitColors_[0] = color0;
  bitColors_[1] = color1;
  // A 1 leaves the other operand of AND unchanged, so it is the starting value for each column.
  mergedBits_.assign(static_cast<std::size_t>(pictureWidth_), 1);
}

void ThumbnailSink::MergeOpaqueColors() {
  StartMerging();
  mergeMasked_ = true;
  mergedColors_.assign(static_cast<std::size_t>(pictureWidth_), 0xFFFFFFu);
  anyOpaque_.assign(static_cast<std::size_t>(pictureWidth_), 0);
}

// Shrinking, the blocks of rows cover the picture without overlap: each row belongs to one,
// and the rows of a block come one after another.
int ThumbnailSink::MergeRowOf(int y, bool& starts) {
  // The last block starting at or before y is the one that holds it. For 5 rows merged into 3 the
  // blocks start at 0, 1 and 3, so y = 2 gives block 1.
  const auto block = std::upper_bound(mergeRows_.begin(), mergeRows_.end(), y,
                                      [](int row, const SourceBlock& b) { return row < b.x0; }) -
                     1;
  const int row = static_cast<int>(block - mergeRows_.begin());
  starts = row != mergeRow_;
  if (starts) {
    mergeRow_ = row;
    // Only the count is set here; the caller takes one off for each row, so this must be called
    // exactly once per row.
    mergeRowsLeft_ = block->x1 - block->x0;
  }
  return row;
}

void ThumbnailSink::AddRowWithBits(int y, const std::uint8_t* pixels, std::span<const std::uint8_t> bits) {
  AddToBlocks(y, pixels, 3);
  bool starts = false;
  const int row = MergeRowOf(y, starts);
  if (starts) std::fill(mergedBits_.begin(), mergedBits_.end(), std::uint8_t{1});
  for (int x = 0; x < pictureWidth_; ++x)
    mergedBits_[static_cast<std::size_t>(x)] &= static_cast<std::uint8_t>(IndexAt(bits, 1, x));
  // The rows are folded per source column first; columns are folded only once the block's last row
  // is in, and then the output row is written once.
  if (--mergeRowsLeft_ > 0) return;
  auto out = stretched_.MutableRow(row);
  for (std::size_t x = 0; x < mergeColumns_.size(); ++x) {
    std::uint8_t value = 1;
    for (int sx = mergeColumns_[x].x0; sx < mergeColumns_[x].x1; ++sx)
      value &= mergedBits_[static_cast<std::size_t>(sx)];
    // A single 0 bit in the block makes value 0 and selects bitColors_[0].
    PutColor(out, 4, static_cast<int>(x), bitColors_[value]);
  }
}

void ThumbnailSink::AddRowWithMask(int y, const std::uint8_t* pixels, std::span<const std::uint8_t> mask) {
  AddToBlocks(y, pixels, 3);
  bool starts = false;
  const int row = MergeRowOf(y, starts);
  if (starts) {
    std::fill(mergedColors_.begin(), mergedColors_.end(), 0xFFFFFFu);
    std::fill(anyOpaque_.begin(), anyOpaque_.end(), std::uint8_t{0});
  }
  for (int x = 0; x < pictureWidth_; ++x) {
    // A set mask bit means transparent, so that pixel's colour must not darken the merge.
    if (IndexAt(mask, 1, x) != 0) continue;
    const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 3;
    mergedColors_[static_cast<std::size_t>(x)] &= PackBgr(p[2], p[1], p[0]);
    anyOpaque_[static_cast<std::size_t>(x)] = 1;
  }
  if (--mergeRowsLeft_ > 0) return;
  auto out = stretched_.MutableRow(row);
  for (std::size_t x = 0; x < mergeColumns_.size(); ++x) {
    std::uint32_t merged = 0xFFFFFFu;
    bool opaque = false;
    for (int sx = mergeColumns_[x].x0; sx < mergeColumns_[x].x1; ++sx) {
      // A column with no opaque pixel in these rows has nothing to add and must not mark the block
      // opaque. Opaque columns 0xFF00FF and 0x00FFFF merge to 0x0000FF.
      if (!anyOpaque_[static_cast<std::size_t>(sx)]) continue;
      merged &= mergedColors_[static_cast<std::size_t>(sx)];
      opaque = true;
    }
    // A wholly transparent block is not written, so the bitmap's own background stays; a white
    // result alone could not tell this case from opaque white.
    if (opaque) PutColor(out, 4, static_cast<int>(x), merged);
  }
}

// The bitmap is moved out, not copied, so each Take method is good for one call.
TBitmap ThumbnailSink::TakeSmooth() { return std::move(smooth_); }
TBitmap ThumbnailSink::TakeStretched() { return std::move(stretched_); }

}  // namespace velmora::graphics
