// The smooth thumbnails of many factors from one pass over a picture's rows, each byte for byte
// what a SmoothSink of that factor gives: the sweep's (size_sweep.h), which alone needs them. A SmoothSink per factor
// adds every row into sums of its own, so a sweep over many sizes reads the picture once a size; here every row is
// added once, into a running two-dimensional prefix of the picture's colours (the sums over every pixel above and to
// the left, 32 bits that may wrap), and a block's sum is four prefix values. Only the prefix's latest row is kept: each
// factor saves the prefix's difference across each of its thumbnail columns just before a block of rows starts, and
// finishes the thumbnail row when the block's last row has come. Rows coming from the bottom up meet the blocks
// mirrored, the last first.
//
// Sizes whose thumbnail enlarges (a thumbnail width not below the picture's), sizes with an
// empty side, and sizes whose blocks could sum past 32 bits are each given to an ordinary
// SmoothSink held inside, so that their results are the same too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/core/row_consumer.h"
#include "graphics/core/vector_kernels.h"
#include "graphics/draw/resample.h"
#include "graphics/draw/smooth_sink.h"

namespace velmora::compare {

class SmoothSweepSink : public graphics::RowConsumer {
 public:
  // The picture whose rows come, resampled by each factor as SmoothSink(shape, factor,
  // TBitmap()) resamples it. Fails as those sinks fail, made in the order of the factors.
  // With an arena, the shrunk thumbnails' pixels come from it while it has room.
  SmoothSweepSink(const graphics::RowShape& shape, std::span<const double> factors,
                  std::shared_ptr<graphics::PixelArena> arena = nullptr);

  // Every row while any thumbnail has pixels, as the conversion of the whole picture reads
  // them all.
  bool Wants(int y) const override { return y >= 0 && y <= LastWantedRow(); }
  int LastWantedRow() const override { return wanted_ ? height_ - 1 : -1; }
  void Take(const graphics::PictureRow& row) override;

  // How many factors were given.
  std::size_t Count() const { return sizes_.size(); }
  // After the last row: the thumbnail of factors[index]; once per index. Each index touches
  // only its own size, so different indices may be taken on different threads at once.
  graphics::TBitmap TakeThumbnail(std::size_t index);

 private:
  // One block of rows in the order the rows come: the steps (0 for the first row to come) of
  // its first and last row, the thumbnail row it makes, and which counts its height has.
  struct RowBlock {
    int start = 0, end = 0;
    int row = 0;
    int counts = 0;
  };
  // A shrinking size's state. Its open blocks (started, not finished) are consecutive in
  // blocks, and snapshot slot i % slots holds block i's prefix differences at the start.
  struct Shrink {
    graphics::TBitmap thumbnail;
    // Per thumbnail column, where its block starts and ends in the prefix: 3 x its first
    // column and 3 x (its last + 1).
    std::vector<std::uint32_t> columns;
    // The few block heights, each with the pixel counts of its blocks, one per value of a
    // thumbnail row (3 per column).
    std::vector<int> heights;
    std::vector<std::vector<double>> counts;
    std::vector<RowBlock> blocks;  // top to bottom until the first row comes
    std::size_t slots = 1;
    std::vector<std::uint32_t> snapshots;  // slots x 3 x thumbnail columns
    std::size_t nextStart = 0, nextFinish = 0;
  };
  // A size: shrunk here, or given to its own SmoothSink.
  struct Size {
    std::unique_ptr<Shrink> shrink;
    std::unique_ptr<graphics::SmoothSink> whole;
  };

  // Whether factor's size is shrunk here; if so, shrink is set up for it.
  bool SetUpShrink(double factor, Shrink& shrink);
  // Puts each shrinking size's blocks in the order the rows come.
  void OrderBlocks(bool decreasing);
  void AddToPrefix(const graphics::PictureRow& row);
  // The blocks of shrink that end at step or start just after it.
  void FinishAndStart(Shrink& shrink, int step);

  int width_, height_;
  bool alpha_;
  std::shared_ptr<graphics::PixelArena> arena_;
  bool wanted_ = false;
  std::vector<Size> sizes_;
  std::vector<Shrink*> shrinking_;
  std::vector<graphics::SmoothSink*> whole_;
  bool ordered_ = false;
  bool decreasing_ = false;
  int lastUsedRow_ = -1;        // the last row in any shrinking size's blocks
  std::size_t usedPixels_ = 0;  // the columns up to the end of the widest size's last block
  // The prefix after the rows so far: entry 3x + c is the sum of channel c over the rows come
  // and the columns left of x, modulo 2^32.
  std::vector<std::uint32_t> prefix_;
  std::vector<std::uint32_t> differences_;  // one block row's differences at the current step
  std::vector<std::uint8_t> overBlack_;     // one row drawn over black
};

// One thumbnail row of a sweep: each of values bytes the block sum end[i] - start[i] (modulo
// 2^32) over counts[i] pixels, rounded to nearest, a half to even. The plain version, and the
// same loop built for AVX2, which divides four at a time.
using SweepRowFunction = void (*)(const std::uint32_t* end, const std::uint32_t* start, const double* counts,
                                  std::uint8_t* out, std::size_t values);
const graphics::KernelPair<SweepRowFunction>& SweepRowKernels();

}  // namespace velmora::compare
