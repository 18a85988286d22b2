// Both thumbnails of a picture made from its rows as a reader produces them, so that the
// picture is never held whole: the smooth one by the block sums of ScaleImage's shrinking, the
// stretched one by the colour-on-colour pick, or by the merges of the default mode. The results
// are byte for byte those of ScaleImage on the picture as a pf24bit bitmap, and of the picture
// kind's stretched drawing into a new pfDevice bitmap of the stretched size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/draw/resample.h"
#include "graphics/draw/stretch.h"

namespace velmora::graphics {

// A colour of a pixel with partial transparency drawn over black: colour x alpha / 255,
// rounded to nearest (never exactly halfway). Shifts stand for the division.
inline std::uint8_t OverBlack(unsigned color, unsigned alpha) {
  const unsigned x = color * alpha + 128;
  return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}

// The same colour mixed into white by its alpha: 0 leaves the white, 255 replaces it.
inline std::uint8_t OverWhite(unsigned color, unsigned alpha) {
  return static_cast<std::uint8_t>((color * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

class ThumbnailSink {
 public:
  // A width x height picture. factor must shrink it (ScaleImageSize(...).width below width:
  // enlargements blend neighbouring rows and keep the whole picture); both sizes above 0.
  ThumbnailSink(int width, int height, double factor, ScaledSize stretchedSize);

  // Whether either thumbnail reads row y; a row nobody reads need not be converted.
  bool Wants(int y) const;
  // The last row that either thumbnail reads: the rows below it need not be read at all.
  int LastWantedRow() const { return lastWanted_; }

  // Row y of the picture: its width in pixels of bytesPerPixel bytes (3 or 4), blue, green, red
  // first; a fourth byte is ignored. Every wanted row comes once, all in increasing or all in
  // decreasing order.
  void AddRow(int y, const std::uint8_t* pixels, int bytesPerPixel);

  // Row y of a picture with partial transparency: blue, green, red and alpha per pixel. The
  // smooth thumbnail takes it drawn over black, the stretched one mixes the picked pixels into
  // its white.
  void AddRowWithAlpha(int y, const std::uint8_t* pixels);

  // For a picture of 1 bit per pixel: the stretched thumbnail merges the bits of the rows and
  // columns it drops into those it keeps, a 0 bit winning, then takes color0 or color1 (packed
  // colours, blue low), as the default mode stretches such a bitmap. Every row is then wanted,
  // and each comes through AddRowWithBits. Needs a stretched size no larger than the picture.
  void MergeBits(std::uint32_t color0, std::uint32_t color1);
  // Row y as blue-green-red pixels for the smooth thumbnail and as its bits (the leftmost pixel
  // in the high bit) for the stretched one.
  void AddRowWithBits(int y, const std::uint8_t* pixels, std::span<const std::uint8_t> bits);

  // For a picture with one transparent colour: the stretched thumbnail is drawn through the
  // mask, each pixel the AND of the colours of the opaque pixels of its block, or left white
  // when the whole block is transparent. Every row is then wanted, and each comes through
  // AddRowWithMask. Needs a stretched size no larger than the picture.
  void MergeOpaqueColors();
  // Row y as blue-green-red pixels and its mask: one bit per pixel, the leftmost in the high
  // bit, set where the pixel is transparent.
  void AddRowWithMask(int y, const std::uint8_t* pixels, std::span<const std::uint8_t> mask);

  // After the last wanted row: the smooth thumbnail, pf24bit, and the stretched one, pfDevice.
  TBitmap TakeSmooth();
  TBitmap TakeStretched();

 private:
  // The running column sums of one smooth thumbnail row whose block is still being read: 16
  // bits hold up to 257 rows of 255 and halve the work of adding a row; taller blocks take 32.
  struct OpenRow {
    int row = 0;
    int rowsLeft = 0;
    std::vector<std::uint16_t> narrowSums;
    std::vector<std::uint32_t> wideSums;
  };

  template <typename Acc>
  void AddToSums(const std::uint8_t* pixels, int bytesPerPixel, Acc* sums) const;
  template <typename Acc>
  void FinishRow(int row, const Acc* sums);
  void PickRow(int y, const std::uint8_t* pixels, int bytesPerPixel);
  void PickRowOverWhite(int y, const std::uint8_t* pixels);
  void AddToBlocks(int y, const std::uint8_t* pixels, int bytesPerPixel);
  // Sets up the merge of rows and columns into the stretched thumbnail.
  void StartMerging();
  // The stretched row whose block holds row y; whether y starts that block.
  int MergeRowOf(int y, bool& starts);

  // The dividers of the blocks of one height, one per thumbnail column.
  struct RowDividers {
    int blockRows = 0;
    std::vector<ExactDivider> columns;
  };
  // The dividers for blocks blockRows high: the blocks have few heights, mostly two taking
  // turns, so two sets are kept.
  const std::vector<ExactDivider>& DividersFor(int blockRows);

  int pictureWidth_, pictureHeight_;
  std::vector<ShrinkBlock> smoothColumns_, smoothRows_;
  int widestColumn_ = 0;
  RowDividers dividers_[2];
  int nextDividers_ = 0;
  std::vector<std::uint32_t> runningSums_;  // a row's column sums added up from the left
  std::size_t usedBytes_;                   // 3 x the columns up to the end of the last block
  std::vector<OpenRow> open_;
  bool wideSums_ = false;
  std::vector<OpenRow> spareRows_;
  std::vector<int> pickColumns_, pickRows_;
  std::vector<std::uint8_t> overBlack_;  // one row drawn over black
  // The bit merge: the colours of 0 and 1, the blocks, and the running AND of the block of rows
  // being read, per source column.
  bool mergeBits_ = false;
  std::uint32_t bitColors_[2] = {0, 0};
  std::vector<SourceBlock> mergeColumns_, mergeRows_;
  std::vector<std::uint8_t> mergedBits_;
  bool mergeMasked_ = false;
  std::vector<std::uint32_t> mergedColors_;
  std::vector<std::uint8_t> anyOpaque_;
  int mergeRow_ = -1;
  int mergeRowsLeft_ = 0;
  int lastWanted_ = 0;
  TBitmap smooth_;
  TBitmap stretched_;
};

}  // namespace velmora::graphics
