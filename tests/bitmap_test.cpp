/*
 * Exercises TBitmap as a container: its size, storage order, sharing of pixels, conversion between
 * formats and the limits on its size. Tests write pixels as raw bytes, through SetColor24 or a
 * row, and read them back as colours through ColorAt, so that one expectation serves indexed and
 * true-colour formats. Setting the pixel format converts the pixels already held, and asking for
 * writable memory separates a bitmap from others that share its pixels.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/pixel_format.h"
#include "support/test_support.h"

namespace velmora::graphics {
namespace {

// Reads a whole row as packed colours and picks one. The palette is passed along for indexed
// formats, where the stored values are not colours.
TRgb ColorAt(const TBitmap& bitmap, int x, int y) {
  std::vector<std::uint32_t> row(static_cast<std::size_t>(bitmap.Width()));
  ReadRowColors(bitmap, y, PackedPalette(bitmap), row.data());
  return UnpackBgr(row[static_cast<std::size_t>(x)]);
}

// Stores blue, green, red, three bytes a pixel, so the bitmap must be pf24bit. Going through
// MutableRow also ends any sharing before the write.
void SetColor24(TBitmap& bitmap, int x, int y, TRgb c) {
  auto row = bitmap.MutableRow(y);
  row[static_cast<std::size_t>(x) * 3 + 0] = c.b;
  row[static_cast<std::size_t>(x) * 3 + 1] = c.g;
  row[static_cast<std::size_t>(x) * 3 + 2] = c.r;
}

// The sides are set one at a time, so a bitmap with one zero side is a normal state: it has no
// pixels but remembers the other side. Pixels appear with the second side and go when a side
// returns to 0.
TEST(BitmapSize, OneSideAloneReadsBackAndHasNoPixels) {
  TBitmap bitmap;
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pfDevice);
  bitmap.SetHeight(200);
  EXPECT_EQ(bitmap.Height(), 200);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_FALSE(bitmap.HasPixels());
  bitmap.SetWidth(150);
  EXPECT_EQ(bitmap.Width(), 150);
  ASSERT_TRUE(bitmap.HasPixels());
  // A device bitmap is white when it first gets pixels.
  for (int y : {0, 199}) {
    for (int x : {0, 75, 149}) EXPECT_EQ(ColorAt(bitmap, x, y), (TRgb{255, 255, 255}));
  }
  bitmap.SetHeight(0);
  EXPECT_FALSE(bitmap.HasPixels());
  EXPECT_EQ(bitmap.Width(), 150);
}

TEST(BitmapSize, ResizeKeepsTheOverlapAndWhitensTheRest) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(3, 2);
  // Pixel (2, 1) is the far corner of the old picture. It is found again only if rows are copied
  // one by one, since a row grows from 9 to 15 bytes of pixels.
  SetColor24(bitmap, 2, 1, TRgb{1, 2, 3});
  bitmap.SetSize(5, 3);
  EXPECT_EQ(ColorAt(bitmap, 2, 1), (TRgb{1, 2, 3}));
  EXPECT_EQ(ColorAt(bitmap, 4, 2), (TRgb{0, 0, 0}));  // new pixels of a 24-bit bitmap are black
}

// 70000 x 70000 is 4.9 billion, more than 32 bits hold, so a wrapped product could slip under the
// budget. Width alone passes because the height is still 0; the error comes with the second side
// and names both.
TEST(BitmapSize, AboveThePixelBudgetFailsBeforeAllocating) {
  TBitmap bitmap;
  bitmap.SetWidth(70000);
  try {
    bitmap.SetHeight(70000);
    FAIL() << "no exception";
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("70000 x 70000"), std::string::npos) << e.what();
  }
}

TEST(BitmapSharing, AssignSharesUntilOneSideWrites) {
  TBitmap a;
  a.SetPixelFormat(TPixelFormat::pf24bit);
  a.SetSize(4, 4);
  SetColor24(a, 0, 0, TRgb{9, 9, 9});
  TBitmap b;
  b.Assign(a);
  EXPECT_TRUE(b.SharesPixelsWith(a));
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
  // The write goes to b, so b must get its own pixels first. The two colour checks below show that
  // a kept the old value.
  SetColor24(b, 0, 0, TRgb{7, 7, 7});
  EXPECT_FALSE(b.SharesPixelsWith(a));
  EXPECT_EQ(ColorAt(a, 0, 0), (TRgb{9, 9, 9}));
  EXPECT_EQ(ColorAt(b, 0, 0), (TRgb{7, 7, 7}));
}

// Two 8-bit pixels are padded to 4 bytes, so three rows take 12. Row() counts from the top
// whatever the storage order: the first byte in memory shows up in Row(2).
TEST(BitmapRows, BottomUpStorageReadsTopRowFirst) {
  TBitmap bitmap;
  bitmap.AllocateUninitialised(2, 3, TPixelFormat::pf8bit, RowOrder::BottomUp);
  auto bits = bitmap.MutableBits();
  ASSERT_EQ(bits.size(), 3u * 4u);  // rows padded to 4 bytes
  std::memset(bits.data(), 0, bits.size());
  bits[0] = 42;  // the first row in memory is the bottom row
  EXPECT_EQ(bitmap.Row(2)[0], 42);
  EXPECT_EQ(bitmap.Row(0)[0], 0);
}

struct ConvertCase {
  TPixelFormat from;
  TPixelFormat to;
};
class Conversion : public ::testing::TestWithParam<ConvertCase> {};

// Colours that every format holds exactly survive any conversion.
TEST_P(Conversion, KeepsColorsEveryFormatHolds) {
  const ConvertCase c = GetParam();
  // Black and white are the two colours that even a 1-bit picture keeps. The checkerboard makes
  // neighbours differ, so a shifted bit or row is noticed.
  const std::vector<TRgb> colors = {{0, 0, 0}, {255, 255, 255}};
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(9, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 9; ++x) SetColor24(bitmap, x, y, colors[static_cast<std::size_t>((x + y) % 2)]);
  }
  // The pixels are written as 24-bit and brought to the starting format first; the second call is
  // the conversion the case is named after.
  bitmap.SetPixelFormat(c.from);
  bitmap.SetPixelFormat(c.to);
  EXPECT_EQ(bitmap.PixelFormat(), c.to);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(ColorAt(bitmap, x, y), colors[static_cast<std::size_t>((x + y) % 2)]) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Conversion,
                         ::testing::Values(ConvertCase{TPixelFormat::pf24bit, TPixelFormat::pf32bit},
                                           ConvertCase{TPixelFormat::pf32bit, TPixelFormat::pf24bit},
                                           ConvertCase{TPixelFormat::pfDevice, TPixelFormat::pf24bit},
                                           ConvertCase{TPixelFormat::pf24bit, TPixelFormat::pf1bit},
                                           ConvertCase{TPixelFormat::pf1bit, TPixelFormat::pf24bit},
                                           ConvertCase{TPixelFormat::pf4bit, TPixelFormat::pf32bit},
                                           ConvertCase{TPixelFormat::pf8bit, TPixelFormat::pf4bit},
                                           ConvertCase{TPixelFormat::pf24bit, TPixelFormat::pf8bit}),
                         [](const auto& info) {
                           return test::PixelFormatName(info.param.from) + "_to_" +
                                  test::PixelFormatName(info.param.to);
                         });

// The indices 1, 0 and 7 are out of order on purpose: a result that followed position instead of
// index would swap the first two colours.
TEST(Conversion, IndexedToTrueColorUsesThePalette) {
  TBitmap bitmap;
  bitmap.AllocateUninitialised(3, 1, TPixelFormat::pf8bit);
  bitmap.SetPalette({{10, 20, 30}, {40, 50, 60}});
  auto row = bitmap.MutableRow(0);
  row[0] = 1;
  row[1] = 0;
  row[2] = 7;  // beyond a short palette: black
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(ColorAt(bitmap, 0, 0), (TRgb{40, 50, 60}));
  EXPECT_EQ(ColorAt(bitmap, 1, 0), (TRgb{10, 20, 30}));
  EXPECT_EQ(ColorAt(bitmap, 2, 0), (TRgb{0, 0, 0}));
}

TEST(Conversion, ThirtyTwoToTwentyFourDropsTheFourthByteInPlace) {
  TBitmap bitmap;
  bitmap.AllocateUninitialised(3, 2, TPixelFormat::pf32bit, RowOrder::BottomUp);
  for (int y = 0; y < 2; ++y) {
    auto row = bitmap.MutableRow(y);
    for (int x = 0; x < 3; ++x) {
      // Gives each pixel its own value: (2, 1) gets 50, so its bytes are 50, 51, 52 and it must
      // read back as red 52, green 51, blue 50.
      const std::uint8_t v = static_cast<std::uint8_t>(10 * (y * 3 + x));
      row[static_cast<std::size_t>(x) * 4 + 0] = v;
      row[static_cast<std::size_t>(x) * 4 + 1] = static_cast<std::uint8_t>(v + 1);
      row[static_cast<std::size_t>(x) * 4 + 2] = static_cast<std::uint8_t>(v + 2);
      row[static_cast<std::size_t>(x) * 4 + 3] = 0x80;
    }
  }
  const std::uint8_t* before = bitmap.MutableBits().data();
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  // The 24-bit pixels need less room than the 32-bit ones, so they can be packed towards the front
  // of the same memory. RowBytes counts pixel bytes without padding: 3 x 3 = 9.
  EXPECT_EQ(bitmap.MutableBits().data(), before);  // no second copy of the picture
  EXPECT_EQ(bitmap.RowBytes(), 9u);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t v = static_cast<std::uint8_t>(10 * (y * 3 + x));
      EXPECT_EQ(ColorAt(bitmap, x, y), (TRgb{static_cast<std::uint8_t>(v + 2), static_cast<std::uint8_t>(v + 1), v}));
    }
  }
}

TEST(Conversion, ASharedBitmapIsNotChangedByTheOther) {
  TBitmap a;
  a.SetPixelFormat(TPixelFormat::pf32bit);
  a.SetSize(2, 2);
  // The copy starts out sharing, so the in-place path must not be taken here: it would repack the
  // pixels under a as well.
  TBitmap b = a;
  b.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(a.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(a.RowBytes(), 8u);
  EXPECT_FALSE(a.SharesPixelsWith(b));
}

// The budget is inclusive: 16384 x 16384 = 268435456 pixels pass and one more column fails. A
// negative side is refused by itself. CheckedMul throws where size_t would wrap and otherwise
// returns the plain product.
TEST(PixelBudget, ChecksProductsAndSides) {
  const ReadLimits defaults;
  EXPECT_NO_THROW(CheckPixelBudget(16384, 16384, defaults));
  EXPECT_THROW(CheckPixelBudget(16385, 16384, defaults), PictureError);
  EXPECT_THROW(CheckPixelBudget(-1, 1, defaults), PictureError);
  EXPECT_THROW(CheckPixelBudget(11, 10, ReadLimits{.maxPixels = 100}), PictureError);
  EXPECT_THROW(CheckedMul(SIZE_MAX / 2, 3), PictureError);
  EXPECT_EQ(CheckedMul(6000, 18000), 108000000u);
}

}  // namespace
}  // namespace velmora::graphics
