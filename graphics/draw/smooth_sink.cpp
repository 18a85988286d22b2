#include "graphics/draw/smooth_sink.h"

#include <algorithm>
#include <utility>

#include "graphics/core/limits.h"

namespace velmora::graphics {

SmoothSink::SmoothSink(const RowShape& shape, double factor, TBitmap dest)
    : width_(shape.width), height_(shape.height), alpha_(shape.alpha), thumbnail_(std::move(dest)) {
  const ScaledSize size = ScaleImageSize(width_, height_, factor);
  thumbnail_.SetSize(size.width, size.height);
  thumbnail_.SetPixelFormat(TPixelFormat::pf24bit);
  wanted_ = thumbnail_.HasPixels() && width_ > 0 && height_ > 0;
  if (!wanted_) return;
  // The thumbnail is the resampling of the picture converted into a bitmap of its own size,
  // and that bitmap is held within the budget: a picture that no reader holds whole (a GIF's
  // logical screen around a small frame) fails here as its conversion does.
  CheckPixelBudget(width_, height_, thumbnail_.Limits());
  // Kept on purpose: docs/behaviour.md#width-decides
  // Only the widths decide between shrinking and enlarging.
  shrinking_ = size.width < width_;
  if (!shrinking_) {
    picture_.SetReadLimits(thumbnail_.Limits());
    picture_.AllocateUninitialised(width_, height_, TPixelFormat::pf24bit);
    picture_.ClearRowPadding();
    return;
  }
  columns_ = ShrinkBlocks(width_, size.width, factor);
  rows_ = ShrinkBlocks(height_, size.height, factor);
  usedBytes_ = static_cast<std::size_t>(columns_.back().last + 1) * 3;
  int tallest = 0;
  for (const ShrinkBlock& b : rows_) tallest = std::max(tallest, b.last - b.first + 1);
  for (const ShrinkBlock& b : columns_) widestColumn_ = std::max(widestColumn_, b.last - b.first + 1);
  wideSums_ = tallest > 0xFFFF / 0xFF;
}

const std::uint8_t* SmoothSink::ColorsOf(const PictureRow& row, std::size_t bytes, int& bytesPerPixel) {
  bytesPerPixel = static_cast<int>(row.pixels.size() / static_cast<std::size_t>(width_));
  if (!alpha_) return row.pixels.data();
  const std::size_t pixels = bytes / 3;
  overBlack_.resize(bytes);
  const std::uint8_t* __restrict in = row.pixels.data();
  std::uint8_t* __restrict out = overBlack_.data();
  for (std::size_t x = 0; x < pixels; ++x) {
    const std::uint8_t* p = in + x * 4;
    out[x * 3 + 0] = OverBlack(p[0], p[3]);
    out[x * 3 + 1] = OverBlack(p[1], p[3]);
    out[x * 3 + 2] = OverBlack(p[2], p[3]);
  }
  bytesPerPixel = 3;
  return overBlack_.data();
}

void SmoothSink::Take(const PictureRow& row) {
  if (!shrinking_) {
    int bytesPerPixel = 3;
    const std::uint8_t* in = ColorsOf(row, static_cast<std::size_t>(width_) * 3, bytesPerPixel);
    std::uint8_t* out = picture_.MutableRow(row.y).data();
    for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
      std::copy_n(in + x * static_cast<std::size_t>(bytesPerPixel), 3, out + x * 3);
    }
    return;
  }
  // Source rows beyond the end of the last block are not used.
  if (row.y > rows_.back().last) return;
  int bytesPerPixel = 3;
  const std::uint8_t* pixels = ColorsOf(row, usedBytes_, bytesPerPixel);
  AddToBlocks(row.y, pixels, bytesPerPixel);
}

TBitmap SmoothSink::TakeThumbnail() {
  if (wanted_ && !shrinking_) Enlarge(picture_, thumbnail_);
  picture_ = TBitmap();
  return std::move(thumbnail_);
}

template <typename Acc>
void SmoothSink::AddToSums(const std::uint8_t* __restrict pixels, int bytesPerPixel, Acc* __restrict sums) const {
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

// Kept on purpose: docs/behaviour.md#stored-values-averaged
// Each thumbnail pixel is the rounded mean of its block; sums of whole integers are exact,
// so the order in which rows arrive does not matter.
template <typename Acc>
void SmoothSink::FinishRow(int row, const Acc* sums) {
  const ShrinkBlock rowBlock = rows_[static_cast<std::size_t>(row)];
  const int blockRows = rowBlock.last - rowBlock.first + 1;
  std::uint8_t* out = thumbnail_.MutableRow(row).data();
  if (std::uint64_t{0xFF} * static_cast<std::uint64_t>(blockRows) * static_cast<std::uint64_t>(widestColumn_) <=
      UINT32_MAX) {
    // Every block's sum fits 32 bits, as in any picture within the pixel budget shrunk to a
    // thumbnail. A block's sum is then the difference of two running sums, right even where
    // the running sums wrap, and the mean needs no division.
    runningSums_.resize(usedBytes_ + 3);
    std::uint32_t* running = runningSums_.data();
    std::uint32_t b = 0, g = 0, r = 0;
    running[0] = running[1] = running[2] = 0;
    for (std::size_t i = 0; i < usedBytes_; i += 3) {
      running[i + 3] = b += sums[i];
      running[i + 4] = g += sums[i + 1];
      running[i + 5] = r += sums[i + 2];
    }
    const std::vector<ExactDivider>& dividers = DividersFor(blockRows);
    for (std::size_t x = 0; x < columns_.size(); ++x) {
      const std::size_t from = static_cast<std::size_t>(columns_[x].first) * 3;
      const std::size_t to = static_cast<std::size_t>(columns_[x].last + 1) * 3;
      for (std::size_t c = 0; c < 3; ++c)
        out[x * 3 + c] = RoundedMean(running[to + c] - running[from + c], dividers[x]);
    }
    return;
  }
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    std::uint64_t b = 0, g = 0, r = 0;
    for (int sx = columns_[x].first; sx <= columns_[x].last; ++sx) {
      const Acc* p = &sums[static_cast<std::size_t>(sx) * 3];
      b += p[0];
      g += p[1];
      r += p[2];
    }
    const std::uint64_t count =
        static_cast<std::uint64_t>(blockRows) * static_cast<std::uint64_t>(columns_[x].last - columns_[x].first + 1);
    out[x * 3 + 0] = RoundedMean(b, count);
    out[x * 3 + 1] = RoundedMean(g, count);
    out[x * 3 + 2] = RoundedMean(r, count);
  }
}

const std::vector<ExactDivider>& SmoothSink::DividersFor(int blockRows) {
  for (const RowDividers& kept : dividers_) {
    if (kept.blockRows == blockRows) return kept.columns;
  }
  RowDividers& fresh = dividers_[nextDividers_];
  nextDividers_ = 1 - nextDividers_;
  fresh.blockRows = blockRows;
  fresh.columns.resize(columns_.size());
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    const int count = blockRows * (columns_[x].last - columns_[x].first + 1);
    fresh.columns[x] = ExactDivider(static_cast<std::uint32_t>(count));
  }
  return fresh.columns;
}

void SmoothSink::AddToBlocks(int y, const std::uint8_t* pixels, int bytesPerPixel) {
  // The thumbnail rows whose blocks hold y: blocks follow one another, the last ones may share
  // a row.
  auto block =
      std::lower_bound(rows_.begin(), rows_.end(), y, [](const ShrinkBlock& b, int row) { return b.last < row; });
  for (; block != rows_.end() && block->first <= y; ++block) {
    const int row = static_cast<int>(block - rows_.begin());
    auto open = std::find_if(open_.begin(), open_.end(), [row](const OpenRow& o) { return o.row == row; });
    if (open == open_.end()) {
      OpenRow fresh;
      if (!spareRows_.empty()) {
        fresh = std::move(spareRows_.back());
        spareRows_.pop_back();
      }
      fresh.row = row;
      fresh.rowsLeft = block->last - block->first + 1;
      if (wideSums_) {
        fresh.wideSums.assign(usedBytes_, 0);
      } else {
        fresh.narrowSums.assign(usedBytes_, 0);
      }
      open_.push_back(std::move(fresh));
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
      spareRows_.push_back(std::move(*open));
      open_.erase(open);
    }
  }
}

}  // namespace velmora::graphics
