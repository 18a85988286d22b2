/*
 * Checks how a stretched drawing picks or merges source pixels, on pictures small enough to work
 * out by hand. The map tests compare column lists directly. The others draw a small source onto a
 * white thumbnail, through StretchDraw or, for masked rows, through a plan, a sink and a row feed,
 * and read single pixels back with ColorAt.
 */
#include <gtest/gtest.h>

#include "graphics/core/bitmap.h"
#include "graphics/core/pixel_format.h"
#include "graphics/core/row_feed.h"
#include "graphics/draw/stretch.h"
#include "graphics/draw/stretch_sink.h"

namespace velmora::graphics {
namespace {

// Converts the whole row and keeps one entry, so x must lie in 0 to Width() - 1: the vector index
// is not checked.
TRgb ColorAt(const TBitmap& bitmap, int x, int y) {
  std::vector<std::uint32_t> row(static_cast<std::size_t>(bitmap.Width()));
  ReadRowColors(bitmap, y, PackedPalette(bitmap), row.data());
  return UnpackBgr(row[static_cast<std::size_t>(x)]);
}

// Sets the size and paints nothing: the tests that expect untouched pixels to be white rest on a
// newly sized bitmap being white.
TBitmap WhiteThumb(int width, int height) {
  TBitmap thumb;
  thumb.SetWidth(width);
  thumb.SetHeight(height);
  return thumb;
}

TEST(PickMaps, NearestTakesTheFloorOfXTimesWOverTW) {
  EXPECT_EQ(NearestMap(5, 2), (std::vector<int>{0, 2}));
  EXPECT_EQ(NearestMap(2, 5), (std::vector<int>{0, 0, 0, 1, 1}));
  // 199 * 1024 / 200 is 1018.88, so rounding to nearest would give 1019.
  EXPECT_EQ(NearestMap(1024, 200)[199], 1018);
  EXPECT_EQ(NearestMap(3, 3), (std::vector<int>{0, 1, 2}));
}

TEST(PickMaps, AndBlocksCoverTheSourceWithoutGapsWhenShrinking) {
  const auto blocks = AndBlocks(7, 3);  // floor(0), floor(7/3)=2, floor(14/3)=4, 7
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].x0, 0);
  EXPECT_EQ(blocks[0].x1, 2);
  EXPECT_EQ(blocks[1].x0, 2);
  EXPECT_EQ(blocks[1].x1, 4);
  EXPECT_EQ(blocks[2].x0, 4);
  EXPECT_EQ(blocks[2].x1, 7);
  // Enlarging: each block is the one picked column.
  for (const SourceBlock& b : AndBlocks(2, 5)) EXPECT_EQ(b.x1 - b.x0, 1);
}

TEST(ColorOnColor, PicksWholeRowsAndColumnsAndDrawsOpaque) {
  TBitmap source;
  source.AllocateUninitialised(4, 2, TPixelFormat::pf32bit);
  for (int y = 0; y < 2; ++y) {
    auto row = source.MutableRow(y);
    for (int x = 0; x < 4; ++x) {
      row[static_cast<std::size_t>(x) * 4 + 0] = static_cast<std::uint8_t>(x);
      row[static_cast<std::size_t>(x) * 4 + 1] = static_cast<std::uint8_t>(y);
      row[static_cast<std::size_t>(x) * 4 + 2] = 100;
      row[static_cast<std::size_t>(x) * 4 + 3] = 0;  // not alpha: the pixel is still drawn
    }
  }
  TBitmap thumb = WhiteThumb(2, 4);
  thumb.Canvas().StretchDraw(TRect{0, 0, 2, 4}, source);
  for (int y = 0; y < 4; ++y) {
    // Bytes are stored blue, green, red, so x sits in blue and y in green. Two columns out of four
    // pick 0 and 2; four rows out of two pick 0, 0, 1, 1, hence y / 2.
    EXPECT_EQ(ColorAt(thumb, 0, y), (TRgb{100, static_cast<std::uint8_t>(y / 2), 0}));
    EXPECT_EQ(ColorAt(thumb, 1, y), (TRgb{100, static_cast<std::uint8_t>(y / 2), 2}));
  }
}

TEST(ColorOnColor, OnlyTheRectangleOnTheBitmapIsDrawn) {
  TBitmap source;
  source.AllocateUninitialised(1, 1, TPixelFormat::pf24bit);
  source.MutableRow(0)[0] = source.MutableRow(0)[1] = source.MutableRow(0)[2] = 0;
  TBitmap thumb = WhiteThumb(4, 4);
  // Right and bottom are exclusive: of columns 2 to 8 and rows -3 to 2, the bitmap holds columns 2
  // to 3 and rows 0 to 2.
  thumb.Canvas().StretchDraw(TRect{2, -3, 9, 3}, source);
  EXPECT_EQ(ColorAt(thumb, 1, 0), (TRgb{255, 255, 255}));
  EXPECT_EQ(ColorAt(thumb, 2, 0), (TRgb{0, 0, 0}));
  EXPECT_EQ(ColorAt(thumb, 3, 2), (TRgb{0, 0, 0}));
  EXPECT_EQ(ColorAt(thumb, 3, 3), (TRgb{255, 255, 255}));
}

// A 1-bit bitmap is merged in the default mode: a 0 bit wins over 1 bits.
TEST(DefaultMode, OneBitBlocksMergeByAnd) {
  TBitmap source;
  source.AllocateUninitialised(4, 2, TPixelFormat::pf1bit);
  source.SetPalette({{200, 0, 0}, {0, 0, 200}});
  source.MutableRow(0)[0] = 0b1110'0000;  // 1 1 1 0
  source.MutableRow(1)[0] = 0b1111'0000;  // 1 1 1 1
  TBitmap thumb = WhiteThumb(2, 1);
  thumb.Canvas().StretchDraw(TRect{0, 0, 2, 1}, source);
  EXPECT_EQ(ColorAt(thumb, 0, 0), (TRgb{0, 0, 200}));  // all ones
  // The bits merge before the palette is applied; ANDing the two palette colours would give black.
  EXPECT_EQ(ColorAt(thumb, 1, 0), (TRgb{200, 0, 0}));  // one 0 bit in the block
}

// Three pixels of one row: pixel 0 transparent, 1 and 2 opaque.
void DrawMasked(TBitmap& thumb, const TRect& rect) {
  RowShape shape;
  shape.width = 3;
  shape.height = 1;
  shape.masked = true;
  const std::uint8_t pixels[9] = {1, 2, 3, 0xF0, 0xF0, 0xF0, 0xFF, 0x0F, 0x0F};
  const std::uint8_t mask[1] = {0x80};
  StretchPlan plan = WholePictureStretch(shape, rect);
  // The thumbnail moves into the sink and comes back through TakeDrawing, once the row has been
  // delivered.
  const auto sink = StretchSink::For(plan, shape, std::move(thumb));
  RowFeed feed(shape);
  feed.Add(*sink);
  feed.Deliver(PictureRow{0, pixels, mask, {}});
  thumb = sink->TakeDrawing();
}

TEST(DefaultMode, MaskedBlocksTakeTheAndOfTheirOpaquePixels) {
  TBitmap thumb = WhiteThumb(4, 1);
  DrawMasked(thumb, TRect{0, 0, 3, 1});                    // one to one
  EXPECT_EQ(ColorAt(thumb, 0, 0), (TRgb{255, 255, 255}));  // transparent: white stays
  EXPECT_EQ(PackBgr(ColorAt(thumb, 1, 0)), 0x00F0F0F0u);
  TBitmap small = WhiteThumb(1, 1);
  DrawMasked(small, TRect{0, 0, 1, 1});  // all three in one block
  // The result is 0x000000F0; with pixel 0 and its blue of 1 merged in as well, it would be 0.
  EXPECT_EQ(PackBgr(ColorAt(small, 0, 0)), 0x00F0F0F0u & 0x000F0FFFu);
}

}  // namespace
}  // namespace velmora::graphics
