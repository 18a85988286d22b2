// The smooth thumbnail made from a picture's rows as they come: ScaleImage's result, byte for
// byte. Shrinking adds each row into the column sums of the thumbnail rows whose blocks hold it
// and finishes a thumbnail row when its block is complete, so the picture is never held;
// enlarging blends neighbouring rows and keeps the (small) picture until the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/core/row_consumer.h"
#include "graphics/draw/exact_divider.h"
#include "graphics/draw/resample.h"

namespace velmora::graphics {

// A colour of a pixel with partial transparency drawn over black: colour x alpha / 255,
// rounded to nearest (never exactly halfway). Shifts stand for the division.
inline std::uint8_t OverBlack(unsigned color, unsigned alpha) {
  const unsigned x = color * alpha + 128;
  return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}

class SmoothSink : public RowConsumer {
 public:
  // The picture whose rows come, resampled by factor into dest, which gets the scaled size
  // and pf24bit as ScaleImage gives them (a side of 0 leaves it without pixels, and no row is
  // wanted). Rows with alpha are taken drawn over black, as a picture with partial
  // transparency is converted; masks and bits are not looked at.
  SmoothSink(const RowShape& shape, double factor, TBitmap dest);

  // Every row, as the conversion of the whole picture reads them all.
  bool Wants(int y) const override { return y >= 0 && y <= LastWantedRow(); }
  int LastWantedRow() const override { return wanted_ ? height_ - 1 : -1; }
  void Take(const PictureRow& row) override;

  // After the last row: the thumbnail.
  TBitmap TakeThumbnail();

 private:
  // The running column sums of one thumbnail row whose block is still being read: 16 bits hold
  // up to 257 rows of 255 and halve the work of adding a row; taller blocks take 32.
  struct OpenRow {
    int row = 0;
    int rowsLeft = 0;
    std::vector<std::uint16_t> narrowSums;
    std::vector<std::uint32_t> wideSums;
  };
  // The dividers of the blocks of one height, one per thumbnail column.
  struct RowDividers {
    int blockRows = 0;
    std::vector<ExactDivider> columns;
  };

  // Row y as blue-green-red bytes, drawn over black where it has alpha.
  const std::uint8_t* ColorsOf(const PictureRow& row, std::size_t bytes, int& bytesPerPixel);
  void AddToBlocks(int y, const std::uint8_t* pixels, int bytesPerPixel);
  template <typename Acc>
  void AddToSums(const std::uint8_t* pixels, int bytesPerPixel, Acc* sums) const;
  template <typename Acc>
  void FinishRow(int row, const Acc* sums);
  // The dividers for blocks blockRows high: the blocks have few heights, mostly two taking
  // turns, so two sets are kept.
  const std::vector<ExactDivider>& DividersFor(int blockRows);

  int width_, height_;
  bool alpha_;
  bool wanted_ = false;
  bool shrinking_ = false;
  TBitmap thumbnail_;
  // Shrinking.
  std::vector<ShrinkBlock> columns_, rows_;
  std::size_t usedBytes_ = 0;  // 3 x the columns up to the end of the last block
  int widestColumn_ = 0;
  bool wideSums_ = false;
  std::vector<OpenRow> open_, spareRows_;
  RowDividers dividers_[2];
  int nextDividers_ = 0;
  std::vector<std::uint32_t> runningSums_;  // a row's column sums added up from the left
  std::vector<std::uint8_t> overBlack_;     // one row drawn over black
  // Enlarging: the picture as pf24bit, its rows filled as they come.
  TBitmap picture_;
};

}  // namespace velmora::graphics
