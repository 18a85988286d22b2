/*
 * Feeds BMP files, built in memory or taken from the BMP suite on disk, to TBitmap and compares
 * the pixels or the error message that come out. A generated case runs its build function, loads
 * the bytes directly, then writes them to a temporary file and loads that; ExpectSameOutcome holds
 * the two results against each other. Fault cases load into a bitmap that already has a picture
 * and check that it survives. Suite files are compared by colour with reference PNGs decoded by
 * libpng, or by outcome alone. Expected pixels are listed top row first, whatever order the file
 * stores.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/pixel_format.h"
#include "support/bmp_builder.h"
#include "support/test_support.h"

namespace velmora::graphics {
namespace {

using test::BmpBuilder;
using test::BmpHeader;
namespace comp = test::bmp_compression;
namespace off = test::bmp_offset;
using Bytes = std::vector<std::uint8_t>;

// Every pixel, top row first: the index in an indexed picture, 0xRRGGBB in a 24-bit one and the
// whole stored word (fourth byte on top) in a 32-bit one.
std::vector<std::uint32_t> PixelValues(const TBitmap& bitmap) {
  std::vector<std::uint32_t> values;
  // Chooses how a row is unpacked below. Stored values are compared rather than colours, so a
  // wrong index is noticed even where two palette entries look alike.
  const int bits = BitsPerPixel(bitmap.PixelFormat());
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto row = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(x);
      if (bits <= 8) {
        values.push_back(IndexAt(row, bits, x));
      } else if (bits == 24) {
        // The bytes lie in the order blue, green, red, hence the offsets 2, 1, 0 for an argument
        // list that starts with red.
        values.push_back(PackBgr(row[3 * i + 2], row[3 * i + 1], row[3 * i]));
      } else {
        // The fourth byte is widened to 32 unsigned bits before the shift; as a promoted int, a
        // value of 0x80 or more would be shifted into the sign bit.
        values.push_back(PackBgr(row[4 * i + 2], row[4 * i + 1], row[4 * i]) | (std::uint32_t{row[4 * i + 3]} << 24));
      }
    }
  }
  return values;
}

// The colours of every pixel, top row first, as 0xRRGGBB.
std::vector<std::uint32_t> Colours(const TBitmap& bitmap) {
  std::vector<std::uint32_t> all;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(bitmap.Width()));
  // Packed once before the loop, since the palette is the same for all rows.
  const auto palette = PackedPalette(bitmap);
  for (int y = 0; y < bitmap.Height(); ++y) {
    ReadRowColors(bitmap, y, palette, row.data());
    // Drops the top byte, so that pictures with and without a fourth byte can be compared as plain
    // colours.
    for (std::uint32_t c : row) all.push_back(c & 0xFFFFFF);
  }
  return all;
}

// The outcome of a load: the picture, or the message it failed with.
struct Loaded {
  // Filled when the load succeeded; otherwise it stays empty and error holds the text.
  std::optional<TBitmap> picture;
  std::string error;
};

// Turns an exception into data, so that a test can compare failures as it compares pictures. The
// limits must be set before the load they apply to. Only PictureError is caught; another exception
// type ends the test as a failure.
Loaded LoadBytes(const Bytes& bytes, const ReadLimits& limits = {}) {
  Loaded result;
  TBitmap bitmap;
  bitmap.SetReadLimits(limits);
  try {
    bitmap.LoadFromBytes(bytes);
    result.picture = bitmap;
  } catch (const PictureError& e) {
    result.error = e.what();
  }
  return result;
}

// The same conversion for the file path, with the bitmap's default limits.
Loaded LoadFile(const std::string& path) {
  Loaded result;
  TBitmap bitmap;
  try {
    bitmap.LoadFromFile(path);
    result.picture = bitmap;
  } catch (const PictureError& e) {
    result.error = e.what();
  }
  return result;
}

// Both ways in must agree on everything a caller can see.
void ExpectSameOutcome(const Loaded& fromFile, const Loaded& fromBytes) {
  EXPECT_EQ(fromFile.error, fromBytes.error);
  // Stops here when one side loaded and the other did not, because the code below reads both
  // pictures.
  ASSERT_EQ(fromFile.picture.has_value(), fromBytes.picture.has_value());
  // Both failed, and their messages are already compared.
  if (!fromFile.picture) return;
  const TBitmap& a = *fromFile.picture;
  const TBitmap& b = *fromBytes.picture;
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  EXPECT_EQ(a.PixelFormat(), b.PixelFormat());
  EXPECT_EQ(a.Palette(), b.Palette());
  // Compares row by row from the top, so the two loads must agree on stored indices and fourth
  // bytes as well as on colours.
  EXPECT_EQ(PixelValues(a), PixelValues(b));
}

// Four distinct colours, so a swapped channel or a shifted table entry changes the result.
const std::vector<TRgb> kFourColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// The builder's default colour table; a longer ramp can be cut to its first keep colours.
std::vector<TRgb> GreyRamp(int colours, int keep = -1) {
  // The spacing depends on colours, not on keep: entry 15 is 255 in GreyRamp(16) but 15 * 255 / 19
  // = 201 in GreyRamp(20, 16). That tells a long table that was cut from one that was rebuilt.
  // colours must be at least 2, as it is divided by colours - 1.
  std::vector<TRgb> ramp;
  for (int i = 0; i < (keep < 0 ? colours : keep); ++i) {
    const auto v = static_cast<std::uint8_t>(i * 255 / (colours - 1));
    ramp.push_back({v, v, v});
  }
  return ramp;
}

// With VELMORA_BMP_SEED_DIR set, every generated fixture is also written there as a seed for
// the fuzz target.
void WriteSeed(const std::string& name, const Bytes& bytes) {
  // Without the variable nothing is written. The directory is used as it is given and is not
  // created here.
  if (const char* dir = std::getenv("VELMORA_BMP_SEED_DIR"))
    test::WriteBytes(std::string(dir) + "/" + name + ".bmp", bytes);
}

// ---------------------------------------------------------------------------------------------
// Generated files that read to known pixels.

struct PixelCase {
  // Also becomes the test's name and its seed file's name, so it is made of letters and digits.
  const char* name;
  // A function rather than bytes, so the file is built when its test runs.
  std::function<Bytes()> build;
  TPixelFormat format;
  int width, height;
  std::vector<std::uint32_t> values;         // see PixelValues
  std::optional<std::vector<TRgb>> palette;  // checked when given
};

// Lets the test framework print a case by its name in messages.
std::ostream& operator<<(std::ostream& os, const PixelCase& c) { return os << c.name; }

class BmpPixels : public ::testing::TestWithParam<PixelCase> {};

// The direct load is checked in full against the case; the file load then has to match the direct
// one, so its expectations need no second list.
TEST_P(BmpPixels, ReadToTheirPixelsFromBytesAndFromFile) {
  const PixelCase& c = GetParam();
  const Bytes bytes = c.build();
  WriteSeed(c.name, bytes);
  const Loaded fromBytes = LoadBytes(bytes);
  // The message of a failed load is printed here, before the picture is dereferenced.
  ASSERT_TRUE(fromBytes.picture) << fromBytes.error;
  const TBitmap& picture = *fromBytes.picture;
  EXPECT_EQ(picture.Width(), c.width);
  EXPECT_EQ(picture.Height(), c.height);
  EXPECT_EQ(picture.PixelFormat(), c.format);
  EXPECT_EQ(PixelValues(picture), c.values);
  if (c.palette) {
    EXPECT_EQ(picture.Palette(), *c.palette);
  }
  // A true-colour picture must have no palette, even if its file carries a colour table or leaves
  // the case's palette unchecked.
  if (!IsIndexed(c.format)) {
    EXPECT_TRUE(picture.Palette().empty());
  }

  // Declared before the file is written, since the path is made from it.
  test::TempDir dir;
  const std::string path = dir.File("case.bmp");
  test::WriteBytes(path, bytes);
  ExpectSameOutcome(LoadFile(path), fromBytes);
}

// Six different values for a 3 x 2 picture, pure channels first: a swap of red and blue, a flipped
// picture or a shifted row would show.
const std::vector<std::uint32_t> kRgb3x2 = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x804020};
// A 3 x 3 picture with indices from both ends of the 8-bit range, including 128 and 255, which
// would turn negative as signed bytes.
const std::vector<std::uint32_t> kIndex8 = {0, 1, 2, 3, 255, 128, 7, 9, 200};

// Repeats the six colours over two rows of the given width; width 4 needs eight values, so the
// last two are red and green again. Widths 1 to 4 leave 1, 2, 3 and 0 bytes of row padding.
Bytes Rgb24(int width, BmpHeader header) {
  std::vector<std::uint32_t> values;
  for (int i = 0; i < width * 2; ++i) values.push_back(kRgb3x2[static_cast<std::size_t>(i) % kRgb3x2.size()]);
  return BmpBuilder(width, 2, 24).Header(header).Pixels(values).Build();
}
// Runs the same repetition as Rgb24, so that the expected list matches the built one for any
// width.
std::vector<std::uint32_t> Rgb24Values(int width) {
  std::vector<std::uint32_t> values;
  for (int i = 0; i < width * 2; ++i) values.push_back(kRgb3x2[static_cast<std::size_t>(i) % kRgb3x2.size()]);
  return values;
}

// The header kind, the depth and the row order vary while the expected values equal the input
// wherever the format can hold them. A 2-bit file becomes pf4bit with its indices unchanged, and
// 16-bit files become pf24bit. The word 0x8410 shows why the masks matter: as 5-6-5 it holds red
// 16, green 32, blue 16, which scale to 132, 130, 132 and give 0x848284. Width 9 at 1 bit puts one
// lone pixel in a row's second byte.
INSTANTIATE_TEST_SUITE_P(
    HeadersAndDepths, BmpPixels,
    ::testing::Values(
        PixelCase{"Info1bitWidth9", [] { return BmpBuilder(9, 2, 1).Palette({{0, 0, 0}, {255, 255, 255}}).Pixels({1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1}).Build(); },
                  TPixelFormat::pf1bit, 9, 2, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1},
                  std::vector<TRgb>{{0, 0, 0}, {255, 255, 255}}},
        PixelCase{"Core1bit", [] { return BmpBuilder(3, 2, 1).Header(BmpHeader::Core).Palette({{9, 8, 7}, {1, 2, 3}}).Pixels({1, 0, 1, 0, 0, 1}).Build(); },
                  TPixelFormat::pf1bit, 3, 2, {1, 0, 1, 0, 0, 1}, std::vector<TRgb>{{9, 8, 7}, {1, 2, 3}}},
        PixelCase{"Info2bitWidensTo4bit", [] { return BmpBuilder(5, 2, 2).Palette(kFourColours).Pixels({0, 1, 2, 3, 0, 3, 2, 1, 0, 1}).Build(); },
                  TPixelFormat::pf4bit, 5, 2, {0, 1, 2, 3, 0, 3, 2, 1, 0, 1}, kFourColours},
        PixelCase{"Info4bit", [] { return BmpBuilder(3, 2, 4).Pixels({0, 15, 7, 8, 1, 14}).Build(); },
                  TPixelFormat::pf4bit, 3, 2, {0, 15, 7, 8, 1, 14}, GreyRamp(16)},
        PixelCase{"Core4bit", [] { return BmpBuilder(3, 2, 4).Header(BmpHeader::Core).Pixels({0, 15, 7, 8, 1, 14}).Build(); },
                  TPixelFormat::pf4bit, 3, 2, {0, 15, 7, 8, 1, 14}, GreyRamp(16)},
        PixelCase{"Info8bitWidth3", [] { return BmpBuilder(3, 3, 8).Pixels(kIndex8).Build(); },
                  TPixelFormat::pf8bit, 3, 3, kIndex8, GreyRamp(256)},
        PixelCase{"Core8bit", [] { return BmpBuilder(3, 3, 8).Header(BmpHeader::Core).Pixels(kIndex8).Build(); },
                  TPixelFormat::pf8bit, 3, 3, kIndex8, GreyRamp(256)},
        PixelCase{"Os2Short8bit", [] { return BmpBuilder(3, 3, 8).Header(BmpHeader::Os2Short).Pixels(kIndex8).Build(); },
                  TPixelFormat::pf8bit, 3, 3, kIndex8, GreyRamp(256)},
        PixelCase{"Os2Full8bit", [] { return BmpBuilder(3, 3, 8).Header(BmpHeader::Os2).Pixels(kIndex8).Build(); },
                  TPixelFormat::pf8bit, 3, 3, kIndex8, GreyRamp(256)},
        PixelCase{"V4Header8bit", [] { return BmpBuilder(3, 3, 8).Header(BmpHeader::V4).Pixels(kIndex8).Build(); },
                  TPixelFormat::pf8bit, 3, 3, kIndex8, GreyRamp(256)},
        PixelCase{"V5Header8bit", [] { return BmpBuilder(3, 3, 8).Header(BmpHeader::V5).Pixels(kIndex8).Build(); },
                  TPixelFormat::pf8bit, 3, 3, kIndex8, GreyRamp(256)},
        PixelCase{"TopDown8bit", [] { return BmpBuilder(3, 3, 8).TopDown().Pixels(kIndex8).Build(); },
                  TPixelFormat::pf8bit, 3, 3, kIndex8, GreyRamp(256)},
        PixelCase{"Info24bitWidth1", [] { return Rgb24(1, BmpHeader::Info); }, TPixelFormat::pf24bit, 1, 2, Rgb24Values(1), std::nullopt},
        PixelCase{"Info24bitWidth2", [] { return Rgb24(2, BmpHeader::Info); }, TPixelFormat::pf24bit, 2, 2, Rgb24Values(2), std::nullopt},
        PixelCase{"Info24bitWidth3", [] { return Rgb24(3, BmpHeader::Info); }, TPixelFormat::pf24bit, 3, 2, Rgb24Values(3), std::nullopt},
        PixelCase{"Info24bitWidth4", [] { return Rgb24(4, BmpHeader::Info); }, TPixelFormat::pf24bit, 4, 2, Rgb24Values(4), std::nullopt},
        PixelCase{"Core24bit", [] { return Rgb24(3, BmpHeader::Core); }, TPixelFormat::pf24bit, 3, 2, Rgb24Values(3), std::nullopt},
        PixelCase{"V5Header24bit", [] { return Rgb24(3, BmpHeader::V5); }, TPixelFormat::pf24bit, 3, 2, Rgb24Values(3), std::nullopt},
        PixelCase{"TopDown24bit", [] { return BmpBuilder(3, 2, 24).TopDown().Pixels(kRgb3x2).Build(); },
                  TPixelFormat::pf24bit, 3, 2, kRgb3x2, std::nullopt},
        PixelCase{"Rgb24IgnoresItsColourTable", [] { return BmpBuilder(3, 2, 24).Palette(kFourColours).Pixels(kRgb3x2).Build(); },
                  TPixelFormat::pf24bit, 3, 2, kRgb3x2, std::nullopt},
        PixelCase{"Info32bitKeepsTheFourthByte", [] { return BmpBuilder(2, 2, 32).Pixels({0xAA112233, 0x00FFFFFF, 0x01000000, 0xFF808080}).Build(); },
                  TPixelFormat::pf32bit, 2, 2, {0xAA112233, 0x00FFFFFF, 0x01000000, 0xFF808080}, std::nullopt},
        PixelCase{"TopDown32bit", [] { return BmpBuilder(2, 2, 32).TopDown().Pixels({1, 2, 3, 4}).Build(); },
                  TPixelFormat::pf32bit, 2, 2, {1, 2, 3, 4}, std::nullopt},
        // 5-5-5 values scale to 8 bits with rounding (1 -> 8, 16 -> 132, 31 -> 255); the top bit is unused.
        PixelCase{"Info16bitDefault555", [] { return BmpBuilder(3, 2, 16).Pixels({0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x8421, 0x4210}).Build(); },
                  TPixelFormat::pf24bit, 3, 2, {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x080808, 0x848484}, std::nullopt},
        // 5-6-5: green 1 -> 4, 32 -> 130.
        PixelCase{"Info16bitBitfields565", [] { return BmpBuilder(3, 1, 16).Masks(0xF800, 0x07E0, 0x001F).Pixels({0xFFFF, 0x0020, 0x8410}).Build(); },
                  TPixelFormat::pf24bit, 3, 1, {0xFFFFFF, 0x000400, 0x848284}, std::nullopt},
        PixelCase{"V2Header16bit565", [] { return BmpBuilder(3, 1, 16).Header(BmpHeader::V2).Masks(0xF800, 0x07E0, 0x001F).Pixels({0xFFFF, 0x0020, 0x8410}).Build(); },
                  TPixelFormat::pf24bit, 3, 1, {0xFFFFFF, 0x000400, 0x848284}, std::nullopt},
        // Masks in a large header count only with bit-field compression.
        PixelCase{"V5Header16bitRgbIgnoresItsMasks", [] { return BmpBuilder(2, 1, 16).Header(BmpHeader::V5).Masks(0xF800, 0x07E0, 0x001F).Compression(comp::kRgb).Pixels({0x7FFF, 0x03E0}).Build(); },
                  TPixelFormat::pf24bit, 2, 1, {0xFFFFFF, 0x00FF00}, std::nullopt},
        PixelCase{"TopDown16bit", [] { return BmpBuilder(2, 2, 16).TopDown().Pixels({0x7C00, 0x03E0, 0x001F, 0}).Build(); },
                  TPixelFormat::pf24bit, 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0}, std::nullopt},
        PixelCase{"Bitfields16bitMissingBlueReadsZero", [] { return BmpBuilder(2, 1, 16).Masks(0xFF00, 0x00FF, 0).Pixels({0xFFFF, 0x8001}).Build(); },
                  TPixelFormat::pf24bit, 2, 1, {0xFFFF00, 0x800100}, std::nullopt},
        // Channels in an unusual order; the fourth byte of a masked picture is 0.
        PixelCase{"Info32bitBitfieldsReordered", [] { return BmpBuilder(2, 1, 32).Masks(0x000000FF, 0x0000FF00, 0x00FF0000).Pixels({0x00332211, 0xFF030201}).Build(); },
                  TPixelFormat::pf32bit, 2, 1, {0x00112233, 0x00010203}, std::nullopt},
        PixelCase{"V3Header32bitBitfields", [] { return BmpBuilder(1, 1, 32).Header(BmpHeader::V3).Masks(0xFF000000, 0x00FF0000, 0x0000FF00, 0xFF).Pixels({0x11223344}).Build(); },
                  TPixelFormat::pf32bit, 1, 1, {0x00112233}, std::nullopt},
        PixelCase{"V4Header32bitBitfields", [] { return BmpBuilder(1, 1, 32).Header(BmpHeader::V4).Masks(0xFF000000, 0x00FF0000, 0x0000FF00, 0xFF).Pixels({0x11223344}).Build(); },
                  TPixelFormat::pf32bit, 1, 1, {0x00112233}, std::nullopt},
        PixelCase{"InfoAlphaBitfields", [] { return BmpBuilder(1, 1, 32).Masks(0xFF0000, 0xFF00, 0xFF, 0xFF000000).Pixels({0x80102030}).Build(); },
                  TPixelFormat::pf32bit, 1, 1, {0x00102030}, std::nullopt},
        // 7-18-7: red 100/127 -> 201, green 131072/262143 -> 128 and 1027/262143 -> 1.
        PixelCase{"Bitfields32bitWideGreen", [] { return BmpBuilder(2, 1, 32).Masks(0xFE000000, 0x01FFFF80, 0x7F).Pixels({0xC900007F, 0x00020180}).Build(); },
                  TPixelFormat::pf32bit, 2, 1, {0x00C980FF, 0x00000100}, std::nullopt},
        PixelCase{"BitfieldsV5TopDown", [] { return BmpBuilder(1, 2, 16).Header(BmpHeader::V5).TopDown().Masks(0xF800, 0x07E0, 0x001F).Pixels({0xF800, 0x001F}).Build(); },
                  TPixelFormat::pf24bit, 1, 2, {0xFF0000, 0x0000FF}, std::nullopt},
        // Colour tables: short ones keep their length, long ones are cut to 2^bits and to what lies
        // before the pixels.
        PixelCase{"ShortColourTable", [] { return BmpBuilder(4, 1, 8).Palette({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}).Pixels({0, 1, 2, 200}).Build(); },
                  TPixelFormat::pf8bit, 4, 1, {0, 1, 2, 200}, std::vector<TRgb>{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
        PixelCase{"CoreShortColourTable", [] { return BmpBuilder(2, 1, 8).Header(BmpHeader::Core).Palette({{1, 1, 1}, {2, 2, 2}}).Pixels({1, 0}).Build(); },
                  TPixelFormat::pf8bit, 2, 1, {1, 0}, std::vector<TRgb>{{1, 1, 1}, {2, 2, 2}}},
        PixelCase{"ColoursUsedAboveTwoToTheBitsIsCut", [] { return BmpBuilder(2, 1, 4).Palette(GreyRamp(20)).ColoursUsed(20).Pixels({15, 3}).Build(); },
                  TPixelFormat::pf4bit, 2, 1, {15, 3}, GreyRamp(20, 16)},
        PixelCase{"ColoursUsedBeyondThePixelOffsetIsCut", [] { return BmpBuilder(2, 1, 8).Palette(kFourColours).ColoursUsed(200).Pixels({3, 0}).Build(); },
                  TPixelFormat::pf8bit, 2, 1, {3, 0}, kFourColours},
        PixelCase{"ColoursUsedBelowWhatIsWritten", [] { return BmpBuilder(2, 1, 8).Palette(kFourColours).ColoursUsed(2).Pixels({3, 1}).Build(); },
                  TPixelFormat::pf8bit, 2, 1, {3, 1}, std::vector<TRgb>{kFourColours[0], kFourColours[1]}},
        PixelCase{"GapBeforeThePixels", [] { return BmpBuilder(3, 2, 24).GapBeforePixels(10).Pixels(kRgb3x2).Build(); },
                  TPixelFormat::pf24bit, 3, 2, kRgb3x2, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Run-length streams count rows from the bottom. Skipped pixels are index 0 (black for RLE24).
INSTANTIATE_TEST_SUITE_P(
    RunLength, BmpPixels,
    ::testing::Values(
        // A run, a literal of odd length with its pad byte, end of line, a delta, a run cut at the
        // row's end, end of bitmap.
        PixelCase{"Rle8RunsLiteralsDeltaClip",
                  [] {
                    // Read step by step: three pixels of 1; a literal 2, 3, 4 with a pad byte; end
                    // of line. In the next row a delta moves two columns right, and two pixels of
                    // 5 land in columns 2 and 3. After another end of line a run of eight 7s fills
                    // the six columns and loses the rest. The first row decoded is the last in the
                    // expected list.
                    return BmpBuilder(6, 3, 8)
                        .Palette(GreyRamp(16))
                        .Rle({3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 0, 2, 5, 0, 0, 8, 7, 0, 1})
                        .Build();
                  },
                  TPixelFormat::pf8bit,
                  6,
                  3,
                  {7, 7, 7, 7, 7, 7, 0, 0, 5, 5, 0, 0, 1, 1, 1, 2, 3, 4},
                  GreyRamp(16)},
        PixelCase{"Rle8DeltaAcrossRowsKeepsTheColumn",
                  [] {
                    // The pixel 9 moves the position to column 1. The delta of 2 right and 1 up
                    // leads to column 3 of the upper row, where the 8 goes; starting again from
                    // column 0 would put it in column 2.
                    return BmpBuilder(4, 2, 8).Rle({1, 9, 0, 2, 2, 1, 1, 8, 0, 1}).Build();
                  },
                  TPixelFormat::pf8bit,
                  4,
                  2,
                  {0, 0, 0, 8, 9, 0, 0, 0},
                  std::nullopt},
        PixelCase{"Rle8EarlyEndOfBitmap",
                  [] {
                    // The run of 6s after the end code must leave no trace.
                    return BmpBuilder(3, 2, 8).Rle({2, 5, 0, 1, 3, 6}).Build();
                  },
                  TPixelFormat::pf8bit,
                  3,
                  2,
                  {0, 0, 0, 5, 5, 0},
                  std::nullopt},
        PixelCase{"Rle8WithoutEndOfBitmap",
                  [] {
                    // Data that just stops ends the picture as an end code would; the pixels read
                    // so far stay.
                    return BmpBuilder(3, 2, 8).Rle({2, 5}).Build();
                  },
                  TPixelFormat::pf8bit,
                  3,
                  2,
                  {0, 0, 0, 5, 5, 0},
                  std::nullopt},
        PixelCase{"Rle8CutInsideALiteral",
                  [] {
                    // The literal promises four pixels and the data holds two. Those two are kept
                    // and the others stay 0; no error is raised.
                    return BmpBuilder(4, 1, 8).Rle({0, 4, 1, 2}).Build();
                  },
                  TPixelFormat::pf8bit,
                  4,
                  1,
                  {1, 2, 0, 0},
                  std::nullopt},
        PixelCase{"Rle8CutInsideADelta",
                  [] {
                    // The delta lacks its second byte, so it cannot be carried out, and the
                    // picture keeps the one pixel drawn before it.
                    return BmpBuilder(2, 1, 8).Rle({1, 3, 0, 2, 1}).Build();
                  },
                  TPixelFormat::pf8bit,
                  2,
                  1,
                  {3, 0},
                  std::nullopt},
        PixelCase{"Rle8DeltaAboveTheTopEnds",
                  [] {
                    // A move of five rows up leaves the two-row picture. Decoding stops there, so
                    // the run of 3s is not written outside the picture or into its top row.
                    return BmpBuilder(3, 2, 8).Rle({0, 2, 0, 5, 3, 3}).Build();
                  },
                  TPixelFormat::pf8bit,
                  3,
                  2,
                  {0, 0, 0, 0, 0, 0},
                  std::nullopt},
        PixelCase{"Rle8LiteralPastTheRowEndIsDropped",
                  [] {
                    // The third literal value has no column left and does not wrap into the next
                    // row. Its byte and the pad byte still have to be consumed, or the end of line
                    // and the 4 behind them would be misread.
                    return BmpBuilder(2, 2, 8).Rle({0, 3, 1, 2, 3, 0, 0, 0, 1, 4}).Build();
                  },
                  TPixelFormat::pf8bit,
                  2,
                  2,
                  {4, 0, 1, 2},
                  std::nullopt},
        PixelCase{"Rle8EmptyStream",
                  [] { return BmpBuilder(2, 1, 8).Rle({}).Build(); },
                  TPixelFormat::pf8bit,
                  2,
                  1,
                  {0, 0},
                  std::nullopt},
        PixelCase{"Rle4RunsAndLiteral",
                  [] {
                    // A 4-bit run alternates between the two halves of its byte: five pixels of
                    // 0x12 are 1, 2, 1, 2, 1. The literal of three takes two bytes, an even
                    // number, so no pad byte follows and the spare half byte is skipped.
                    return BmpBuilder(5, 2, 4).Rle({5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1}).Build();
                  },
                  TPixelFormat::pf4bit,
                  5,
                  2,
                  {3, 4, 5, 0, 0, 1, 2, 1, 2, 1},
                  GreyRamp(16)},
        PixelCase{"Rle4OddLiteralWithPad",
                  [] {
                    // Five pixels take three bytes, so here a pad byte follows. If it were not
                    // skipped, the codes behind it would be read one byte off and the 15 would not
                    // appear.
                    return BmpBuilder(6, 1, 4).Rle({0, 5, 0x12, 0x34, 0x50, 0, 1, 0xFF, 0, 1}).Build();
                  },
                  TPixelFormat::pf4bit,
                  6,
                  1,
                  {1, 2, 3, 4, 5, 15},
                  std::nullopt},
        PixelCase{"Rle4DeltaAndEndOfLine",
                  [] {
                    // The delta skips three columns, so the single pixel 10 ends up in the last
                    // one. After the end of line, 0xBC gives 11 and 12 in the upper row.
                    return BmpBuilder(4, 2, 4).Rle({0, 2, 3, 0, 1, 0xA0, 0, 0, 2, 0xBC, 0, 1}).Build();
                  },
                  TPixelFormat::pf4bit,
                  4,
                  2,
                  {11, 12, 0, 0, 0, 0, 0, 10},
                  std::nullopt},
        PixelCase{"Rle24InOs2Header",
                  [] {
                    // Colours stand in the stream as blue, green, red: 0x30, 0x20, 0x10 is
                    // 0x102030. The literal of three pixels has nine bytes, an odd number, so a
                    // pad byte follows before the end code. The third pixel of the lower row is
                    // not covered and stays black.
                    return BmpBuilder(3, 2, 24)
                        .Header(BmpHeader::Os2)
                        .Rle({2, 0x30, 0x20, 0x10, 0, 0, 0, 3, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 1})
                        .Build();
                  },
                  TPixelFormat::pf24bit,
                  3,
                  2,
                  {0x0000FF, 0x00FF00, 0xFF0000, 0x102030, 0x102030, 0x000000},
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Index 1 is the last entry of the two-colour table and gives 40, 50, 60, which is 0x28323C. Index
// 2 is the first one beyond it.
TEST(BmpColours, IndicesBeyondAShortColourTableAreBlack) {
  const Loaded loaded =
      LoadBytes(BmpBuilder(3, 1, 8).Palette({{10, 20, 30}, {40, 50, 60}}).Pixels({1, 2, 255}).Build());
  ASSERT_TRUE(loaded.picture) << loaded.error;
  EXPECT_EQ(Colours(*loaded.picture), (std::vector<std::uint32_t>{0x28323C, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Valid files with one change, and the message each gives.

struct FaultCase {
  // Names the test and, when seeds are written, the seed file.
  const char* name;
  std::function<Bytes()> build;
  // The whole expected text, compared for equality rather than searched for.
  std::string message;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.name; }

// Four 24-bit pixels fill 12 bytes, so rows have no padding and the file's last byte is pixel
// data. The values differ from pixel to pixel, which lets the tests recognise this picture after a
// failed load.
Bytes Valid24() {
  return BmpBuilder(4, 3, 24).Pixels([](int x, int y) { return std::uint32_t(x * 50 + y); }).Build();
}
// Five 8-bit pixels leave three bytes of padding in a row of eight.
Bytes Valid8() {
  return BmpBuilder(5, 3, 8).Pixels([](int x, int y) { return std::uint32_t(x + y); }).Build();
}
// Works on its own copy, so one valid file can be damaged in a single spot without affecting other
// cases.
Bytes With(Bytes bytes, const std::function<void(Bytes&)>& change) {
  change(bytes);
  return bytes;
}
// Keeps the first size bytes. A size above the current one would append zeros instead, so callers
// pass a smaller one.
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

class BmpFaults : public ::testing::TestWithParam<FaultCase> {};

// A load must either replace the picture completely or leave it as it was. The bitmap therefore
// starts with a valid picture, and its size, format and pixels are compared after the failure.
TEST_P(BmpFaults, FailWithTheirMessageAndKeepThePreviousPicture) {
  const FaultCase& c = GetParam();
  const Bytes bytes = c.build();
  WriteSeed(c.name, bytes);
  TBitmap bitmap;
  bitmap.LoadFromBytes(Valid24());
  const auto before = PixelValues(bitmap);
  try {
    bitmap.LoadFromBytes(bytes);
    // Leaves the test at once, as the checks below make sense only after a failed load.
    FAIL() << "loaded a " << bitmap.Width() << " x " << bitmap.Height() << " picture";
  } catch (const PictureError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
  EXPECT_EQ(bitmap.Width(), 4);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(PixelValues(bitmap), before);

  test::TempDir dir;
  const std::string path = dir.File("fault.bmp");
  test::WriteBytes(path, bytes);
  // Loads into new bitmaps, so the two ways in are compared from the same empty start.
  ExpectSameOutcome(LoadFile(path), LoadBytes(bytes));
}

// For content that the reader refuses, as against kShort, which is for data that ends too early.
const std::string kInvalid = msg::kBitmapInvalid;
const std::string kShort = msg::kStreamReadError;

// Complete files with a value that is not accepted. A compression has to go with its bit count, so
// run-length 8 with 4 bits fails. INT32_MIN is refused as a height because its positive
// counterpart does not fit in 32 bits. The pixel offset has to lie behind the headers: with masks
// after a 40-byte header these end at 14 + 40 + 12 = 66, so an offset of 54 points into the masks.
INSTANTIATE_TEST_SUITE_P(
    NotValid, BmpFaults,
    ::testing::Values(
        FaultCase{"SignatureBA", [] { return With(Valid24(), [](Bytes& b) { b[1] = 'A'; }); }, kInvalid},
        FaultCase{"TextFile",
                  [] {
                    // Five bytes are too few for a file header too, yet the wrong signature
                    // decides the message.
                    return Bytes{'h', 'e', 'l', 'l', 'o'};
                  },
                  kInvalid},
        FaultCase{"TwoPlanes", [] { return BmpBuilder(2, 2, 24).Planes(2).Build(); }, kInvalid},
        FaultCase{"ZeroPlanes", [] { return BmpBuilder(2, 2, 8).Header(BmpHeader::Core).Planes(0).Build(); }, kInvalid},
        FaultCase{"HeaderSize66",
                  [] { return With(Valid24(), [](Bytes& b) { test::PutU32Le(b, off::kHeaderSize, 66); }); }, kInvalid},
        FaultCase{"HeaderSize0",
                  [] { return With(Valid24(), [](Bytes& b) { test::PutU32Le(b, off::kHeaderSize, 0); }); }, kInvalid},
        FaultCase{"HeaderSizeHuge",
                  [] { return With(Valid24(), [](Bytes& b) { test::PutU32Le(b, off::kHeaderSize, 0xFFFFFFF0u); }); },
                  kInvalid},
        FaultCase{"BitCount0", [] { return BmpBuilder(2, 2, 0).Build(); }, kInvalid},
        FaultCase{"BitCount3", [] { return BmpBuilder(2, 2, 3).Build(); }, kInvalid},
        FaultCase{"BitCount64", [] { return BmpBuilder(2, 2, 64).Build(); }, kInvalid},
        FaultCase{"BitCount65535",
                  [] { return With(Valid24(), [](Bytes& b) { test::PutU16Le(b, off::kBitCount, 0xFFFF); }); },
                  kInvalid},
        FaultCase{"Rle8With4Bits", [] { return BmpBuilder(2, 2, 4).Compression(comp::kRle8).Build(); }, kInvalid},
        FaultCase{"Rle4With8Bits", [] { return BmpBuilder(2, 2, 8).Compression(comp::kRle4).Build(); }, kInvalid},
        FaultCase{"BitfieldsWith24Bits", [] { return BmpBuilder(2, 2, 24).Masks(0xFF0000, 0xFF00, 0xFF).Build(); },
                  kInvalid},
        FaultCase{"BitfieldsWith8Bits", [] { return BmpBuilder(2, 2, 8).Masks(0xE0, 0x1C, 0x3).Build(); }, kInvalid},
        FaultCase{"EmbeddedJpeg", [] { return BmpBuilder(2, 2, 24).Compression(comp::kJpeg).Build(); }, kInvalid},
        FaultCase{"EmbeddedPng", [] { return BmpBuilder(2, 2, 24).Compression(comp::kPng).Build(); }, kInvalid},
        FaultCase{"CompressionCode7", [] { return BmpBuilder(2, 2, 24).Compression(7).Build(); }, kInvalid},
        FaultCase{"Os2Huffman",
                  [] { return BmpBuilder(8, 1, 1).Header(BmpHeader::Os2).Compression(comp::kOs2Huffman).Build(); },
                  kInvalid},
        FaultCase{"Os2Rle24With8Bits",
                  [] { return BmpBuilder(2, 2, 8).Header(BmpHeader::Os2).Compression(comp::kOs2Rle24).Build(); },
                  kInvalid},
        FaultCase{"ZeroWidth", [] { return BmpBuilder(2, 2, 24).RawWidth(0).Build(); }, kInvalid},
        FaultCase{"NegativeWidth", [] { return BmpBuilder(2, 2, 24).RawWidth(-2).Build(); }, kInvalid},
        FaultCase{"ZeroHeight", [] { return BmpBuilder(2, 2, 24).RawHeight(0).Build(); }, kInvalid},
        FaultCase{"HeightInt32Min", [] { return BmpBuilder(2, 2, 24).RawHeight(INT32_MIN).Build(); }, kInvalid},
        FaultCase{"CoreZeroHeight", [] { return BmpBuilder(2, 2, 24).Header(BmpHeader::Core).RawHeight(0).Build(); },
                  kInvalid},
        FaultCase{"TopDownRle8",
                  [] {
                    // The stream itself is well formed; the top-down row order is what makes the
                    // file invalid.
                    return BmpBuilder(2, 2, 8).TopDown().Rle({2, 1, 0, 1}).Build();
                  },
                  kInvalid},
        FaultCase{"PixelOffsetInsideTheHeader",
                  [] { return With(Valid24(), [](Bytes& b) { test::PutU32Le(b, off::kPixelOffset, 20); }); }, kInvalid},
        FaultCase{"PixelOffsetZero",
                  [] { return With(Valid24(), [](Bytes& b) { test::PutU32Le(b, off::kPixelOffset, 0); }); }, kInvalid},
        FaultCase{"PixelOffsetBeforeTheMasks",
                  [] { return BmpBuilder(2, 2, 16).Masks(0xF800, 0x7E0, 0x1F).PixelOffset(54).Build(); }, kInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

// The cuts move through the file in order. The file header is 14 bytes and the header size follows
// in bytes 14 to 17, so 16 cuts that field; 30 lies in the 40-byte header and 20 in the 12-byte
// core header. 14 + 40 + 6 ends in the middle of the second mask. The two cases with huge sides
// exceed the pixel budget as well, but must report the short file.
INSTANTIATE_TEST_SUITE_P(
    ShorterThanItsHeaders, BmpFaults,
    ::testing::Values(
        FaultCase{"OneByte", [] { return Bytes{'B'}; }, kShort},
        FaultCase{"CutInTheFileHeader", [] { return Cut(Valid24(), 10); }, kShort},
        FaultCase{"CutBeforeTheHeaderSize", [] { return Cut(Valid24(), 16); }, kShort},
        FaultCase{"CutInTheInfoHeader", [] { return Cut(Valid24(), 30); }, kShort},
        FaultCase{"CutInTheCoreHeader", [] { return Cut(BmpBuilder(2, 2, 24).Header(BmpHeader::Core).Build(), 20); },
                  kShort},
        FaultCase{"CutInTheMasks",
                  [] { return Cut(BmpBuilder(2, 2, 16).Masks(0xF800, 0x7E0, 0x1F).Build(), 14 + 40 + 6); }, kShort},
        FaultCase{"CutInTheColourTable", [] { return Cut(Valid8(), 14 + 40 + 100); }, kShort},
        FaultCase{"PixelOffsetBeyondTheFile",
                  [] { return With(Valid24(), [](Bytes& b) { test::PutU32Le(b, off::kPixelOffset, 1000000); }); },
                  kShort},
        FaultCase{"CutInThe24bitPixels",
                  [] {
                    // One missing byte is enough, as the last row has no padding to spare.
                    auto b = Valid24();
                    return Cut(b, b.size() - 1);
                  },
                  kShort},
        FaultCase{"CutInThe8bitPixels",
                  [] {
                    // Five bytes are the last row's three padding bytes and two of its pixels.
                    auto b = Valid8();
                    return Cut(b, b.size() - 5);
                  },
                  kShort},
        FaultCase{"CutInThe1bitPixels",
                  [] {
                    // Nine 1-bit pixels use two bytes of a four-byte row, so the missing byte is
                    // padding. The row still counts as cut.
                    auto b = BmpBuilder(9, 4, 1).Build();
                    return Cut(b, b.size() - 1);
                  },
                  kShort},
        FaultCase{"CutInThe2bitPixels",
                  [] {
                    // Nine 2-bit pixels use three bytes of four. This depth is widened to 4 bits
                    // while reading, so it needs its own check for a short row.
                    auto b = BmpBuilder(9, 4, 2).Build();
                    return Cut(b, b.size() - 1);
                  },
                  kShort},
        FaultCase{"CutInThe16bitPixels",
                  [] {
                    // 16-bit pixels are converted to 24 bits on the way in; the length test has to
                    // use the file's row size, eight bytes here, not the picture's.
                    auto b = BmpBuilder(3, 3, 16).Build();
                    return Cut(b, b.size() - 1);
                  },
                  kShort},
        FaultCase{"CutInThe32bitMaskedPixels",
                  [] {
                    // With masks the pixels are rearranged rather than taken over as stored.
                    // 32-bit rows have no padding, so the last byte belongs to a pixel.
                    auto b = BmpBuilder(3, 3, 32).Masks(0xFF, 0xFF00, 0xFF0000).Build();
                    return Cut(b, b.size() - 1);
                  },
                  kShort},
        FaultCase{"CutInTheTopDownPixels",
                  [] {
                    // In a top-down file the end of the data is the bottom row rather than the top
                    // one.
                    auto b = BmpBuilder(3, 3, 24).TopDown().Build();
                    return Cut(b, b.size() - 1);
                  },
                  kShort},
        // Checked against the file's size before anything is allocated for the picture.
        FaultCase{"HugeSidesInASmallFile",
                  [] { return BmpBuilder(2, 2, 24).RawWidth(100000).RawHeight(100000).Build(); }, kShort},
        FaultCase{"LargestSidesInASmallFile",
                  [] { return BmpBuilder(2, 2, 32).RawWidth(INT32_MAX).RawHeight(-INT32_MAX).Build(); }, kShort}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the expected text from the same message template as the library, so tests state just the
// numbers. The cast gives the formatter one fixed type, as uint64_t is a different type on
// different platforms.
std::string TooLarge(int width, int height, std::uint64_t budget = kDefaultPixelBudget) {
  return msg::Format(msg::kPictureTooLarge, width, height, static_cast<unsigned long long>(budget));
}

INSTANTIATE_TEST_SUITE_P(
    AboveThePixelBudget, BmpFaults,
    ::testing::Values(
        // A run-length stream can skip over any area, so only the budget bounds it.
        FaultCase{"HugeRle8",
                  [] {
                    // The header claims ten billion pixels while the stream holds nothing but an
                    // end code. The file's length says nothing about the area, so the short-file
                    // message cannot apply.
                    return BmpBuilder(1, 1, 8).Rle({0, 1}).RawWidth(100000).RawHeight(100000).Build();
                  },
                  TooLarge(100000, 100000)},
        FaultCase{"WideRle4",
                  [] {
                    // Two rows of INT32_MAX pixels are 4294967294, which overflows a signed 32-bit
                    // product; the budget check has to work with wider numbers.
                    return BmpBuilder(1, 1, 4).Rle({0, 1}).RawWidth(INT32_MAX).RawHeight(2).Build();
                  },
                  TooLarge(INT32_MAX, 2)}),
    [](const auto& info) { return std::string(info.param.name); });

// 11 x 10 = 110 is over a budget of 100, and 10 x 10 meets it exactly and passes. The last line
// loads the refused bytes under the default limits, so it was the budget that stopped them.
TEST(BmpBudget, AWholeFileAboveTheBudgetIsTooLarge) {
  const ReadLimits limits{.maxPixels = 100};
  const Bytes bytes = BmpBuilder(11, 10, 24).Build();
  EXPECT_EQ(LoadBytes(bytes, limits).error, TooLarge(11, 10, 100));
  EXPECT_TRUE(LoadBytes(BmpBuilder(10, 10, 24).Build(), limits).picture);
  EXPECT_TRUE(LoadBytes(bytes).picture);
}

// ---------------------------------------------------------------------------------------------
// Empty files and files that cannot be opened.

TEST(BmpEmpty, AnEmptyFileLoadsAsNoPicture) {
  // An empty input counts as a picture of size 0 and raises no error. A picture is loaded first in
  // both halves, so the zeros show that the old one was cleared and not merely that none was
  // there.
  test::TempDir dir;
  const std::string path = dir.File("empty.bmp");
  test::WriteBytes(path, {});
  TBitmap fromFile;
  fromFile.LoadFromBytes(Valid24());
  fromFile.LoadFromFile(path);
  EXPECT_EQ(fromFile.Width(), 0);
  EXPECT_EQ(fromFile.Height(), 0);
  EXPECT_FALSE(fromFile.HasPixels());
  TBitmap fromBytes;
  fromBytes.LoadFromBytes(Valid24());
  // The empty byte list has to behave like the empty file above.
  fromBytes.LoadFromBytes({});
  EXPECT_EQ(fromBytes.Width(), 0);
  EXPECT_FALSE(fromBytes.HasPixels());
}

// The message carries the path and the system's own reason. The directory is new and nothing is
// written to it, so the file cannot exist.
TEST(BmpOpen, AMissingFileCannotBeOpened) {
  test::TempDir dir;
  const std::string path = dir.File("missing.bmp");
  EXPECT_EQ(LoadFile(path).error, msg::Format(msg::kCannotOpenFile, path.c_str(), "No such file or directory"));
}

TEST(BmpOrder, UncompressedRowsKeepTheFileOrderInStorage) {
  // The reader reads bottom-up rows straight into the picture; Row(0) must still be the top row.
  const Loaded bottomUp = LoadBytes(BmpBuilder(1, 2, 24).Pixels({0x010203, 0x040506}).Build());
  // Ends the test on a failed load, since the next lines dereference the picture.
  ASSERT_TRUE(bottomUp.picture);
  EXPECT_EQ(bottomUp.picture->Order(), RowOrder::BottomUp);
  // The top pixel is 0x010203 and blue is stored first, so its first byte is 0x03. The lower pixel
  // would give 0x06.
  EXPECT_EQ(bottomUp.picture->Row(0)[0], 0x03);
  const Loaded topDown = LoadBytes(BmpBuilder(1, 2, 24).TopDown().Pixels({0x010203, 0x040506}).Build());
  ASSERT_TRUE(topDown.picture);
  // The same two pixels stored the other way round: the storage order differs, and Row(0) gives
  // the same byte.
  EXPECT_EQ(topDown.picture->Order(), RowOrder::TopDown);
  EXPECT_EQ(topDown.picture->Row(0)[0], 0x03);
}

// ---------------------------------------------------------------------------------------------
// The BMP suite. Its html/ folder holds the reference rendering of every file as PNG.

struct RgbaPicture {
  // Both stay 0 when the file could not be read.
  int width = 0, height = 0;
  // Four bytes a pixel, top row first, without padding: pixel (x, y) starts at 4 * (y * width +
  // x).
  std::vector<std::uint8_t> rgba;
};

// Reads a reference PNG as 8-bit RGBA with libpng, without any gamma conversion: 16-bit samples
// are scaled with rounding, a transparent colour becomes alpha 0.
RgbaPicture ReadPng(const std::string& path) {
  RgbaPicture out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // Records the failure and still returns, so the caller gets an empty picture and fails its
    // size check too.
    ADD_FAILURE() << "cannot open " << path;
    return out;
  }
  // With null handlers libpng uses its default error handling, which prints the message and jumps
  // to the setjmp point below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  // After the jump only png, info and file are read, and none of them changes after setjmp;
  // out and rows do change, but the jump path never reads them.
  if (setjmp(png_jmpbuf(png))) {
    // Frees both libpng structures and closes the file, because the jump skips the ordinary
    // clean-up at the end.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    ADD_FAILURE() << "libpng cannot read " << path;
    return RgbaPicture{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // Brings the PNG kinds to one layout, step by step: palettes, small grey depths and transparent
  // colours are expanded, grey becomes RGB, a missing alpha channel is filled with 0xFF and 16-bit
  // samples become 8-bit. The loop that compares pixels can then count on four bytes each.
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_scale_16(png);
  // Has to follow the requests above and come before the rows are read, as it makes them take
  // effect.
  png_read_update_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  // The pointers lead into out.rgba, so it is sized before they are taken and must not grow until
  // the image is read. The cast makes the product size_t, which keeps it from overflowing an int.
  for (int y = 0; y < out.height; ++y) rows.push_back(out.rgba.data() + static_cast<std::size_t>(y) * out.width * 4);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return out;
}

// The suite is a folder below the common corpora directory; case paths such as g/pal1.bmp are
// relative to it.
std::filesystem::path SuiteDir() { return test::CorporaDir() / "bmpsuite"; }

// Several files can share one reference: the same image stored with another header, depth or
// compression must give the same colours.
struct SuiteCase {
  const char* bmp;
  const char* reference;  // in html/
  int tolerance = 0;      // per sample; channels of more than 8 bits may round the other way
};

std::ostream& operator<<(std::ostream& os, const SuiteCase& c) { return os << c.bmp; }

class BmpSuiteReference : public ::testing::TestWithParam<SuiteCase> {};

// Compares colours and not stored values, because a file may be indexed where its reference is
// RGB.
TEST_P(BmpSuiteReference, MatchesTheReferenceRendering) {
  const SuiteCase& c = GetParam();
  const Loaded loaded = LoadFile((SuiteDir() / c.bmp).string());
  ASSERT_TRUE(loaded.picture) << loaded.error;
  const RgbaPicture reference = ReadPng((SuiteDir() / "html" / c.reference).string());
  // The sizes must agree before the loop starts, since it indexes the reference with positions
  // from the loaded picture. An unreadable reference has size 0 x 0 and stops here.
  ASSERT_EQ(loaded.picture->Width(), reference.width);
  ASSERT_EQ(loaded.picture->Height(), reference.height);
  const auto colours = Colours(*loaded.picture);
  int wrong = 0;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint8_t* ref = &reference.rgba[4 * i];
    if (ref[3] == 0) continue;  // the colour of a fully transparent reference pixel is not defined
    const TRgb got = UnpackBgr(colours[i]);
    // The bytes are promoted to int before the subtraction, so a difference can be negative and
    // abs gives the true distance. The three channels have to be within the tolerance separately.
    const bool close = std::abs(got.r - ref[0]) <= c.tolerance && std::abs(got.g - ref[1]) <= c.tolerance &&
                       std::abs(got.b - ref[2]) <= c.tolerance;
    // The counter goes up for each wrong pixel, but only the first three are described; a badly
    // read picture would otherwise print thousands of lines.
    if (!close && ++wrong <= 3) {
      // Turns the running position back into column and row: with a width of 127, position 130 is
      // pixel 3,1.
      ADD_FAILURE() << "pixel " << i % static_cast<std::size_t>(reference.width) << ","
                    << i / static_cast<std::size_t>(reference.width) << ": " << std::hex << colours[i] << " instead of "
                    << PackBgr(ref[0], ref[1], ref[2]);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// g/ holds the files every reader should read.
const SuiteCase kGoodFiles[] = {
    {"g/pal1.bmp", "pal1.png"},
    {"g/pal1wb.bmp", "pal1.png"},
    {"g/pal1bg.bmp", "pal1bg.png"},
    {"g/pal4.bmp", "pal4.png"},
    {"g/pal4gs.bmp", "pal4gs.png"},
    {"g/pal4rle.bmp", "pal4.png"},
    {"g/pal8.bmp", "pal8.png"},
    {"g/pal8-0.bmp", "pal8.png"},
    {"g/pal8gs.bmp", "pal8gs.png"},
    {"g/pal8rle.bmp", "pal8.png"},
    {"g/pal8w126.bmp", "pal8w126.png"},
    {"g/pal8w125.bmp", "pal8w125.png"},
    {"g/pal8w124.bmp", "pal8w124.png"},
    {"g/pal8topdown.bmp", "pal8.png"},
    {"g/pal8nonsquare.bmp", "pal8nonsquare-e.png"},
    {"g/pal8os2.bmp", "pal8.png"},
    {"g/pal8v4.bmp", "pal8.png"},
    {"g/pal8v5.bmp", "pal8.png"},
    {"g/rgb16.bmp", "rgb16.png"},
    {"g/rgb16bfdef.bmp", "rgb16.png"},
    {"g/rgb16-565.bmp", "rgb16-565.png"},
    {"g/rgb16-565pal.bmp", "rgb16-565.png"},
    {"g/rgb24.bmp", "rgb24.png"},
    {"g/rgb24pal.bmp", "rgb24.png"},
    {"g/rgb32.bmp", "rgb24.png"},
    {"g/rgb32bfdef.bmp", "rgb24.png"},
    {"g/rgb32bf.bmp", "rgb24.png"},
};
// The paths contain slashes and dots, which test names may not, so they pass through CaseName
// first.
std::string SuiteCaseName(const ::testing::TestParamInfo<SuiteCase>& info) { return test::CaseName(info.param.bmp); }
// These cases leave the tolerance at 0: the colours must match exactly.
INSTANTIATE_TEST_SUITE_P(Good, BmpSuiteReference, ::testing::ValuesIn(kGoodFiles), SuiteCaseName);

// The questionable files this reader reads. Run-length pixels that the codes skip are index 0,
// which is what the suite's "-0" renderings show; alpha is not used.
const SuiteCase kQuestionableFiles[] = {
    {"q/pal1p1.bmp", "pal1p1.png"},
    {"q/pal2.bmp", "pal2.png"},
    {"q/pal2color.bmp", "pal2color.png"},
    {"q/pal4rletrns.bmp", "pal4rletrns-0.png"},
    {"q/pal4rlecut.bmp", "pal4rlecut-0.png"},
    {"q/pal8rletrns.bmp", "pal8rletrns-0.png"},
    {"q/pal8rlecut.bmp", "pal8rlecut-0.png"},
    {"q/pal8offs.bmp", "pal8.png"},
    {"q/pal8oversizepal.bmp", "pal8.png"},
    {"q/pal8os2-sz.bmp", "pal8.png"},
    {"q/pal8os2-hs.bmp", "pal8.png"},
    {"q/pal8os2sp.bmp", "pal8.png"},
    {"q/pal8os2v2.bmp", "pal8.png"},
    {"q/pal8os2v2-16.bmp", "pal8.png"},
    {"q/pal8os2v2-sz.bmp", "pal8.png"},
    {"q/pal8os2v2-40sz.bmp", "pal8.png"},
    {"q/rgb24rle24.bmp", "pal8.png"},
    {"q/rgb16faketrns.bmp", "rgb16.png"},
    {"q/rgb16-231.bmp", "rgb16-231.png"},
    {"q/rgb16-3103.bmp", "rgb16-3103.png"},
    {"q/rgba16-4444.bmp", "rgba16-4444.png"},
    {"q/rgba16-5551.bmp", "rgba16-5551.png"},
    {"q/rgba16-1924.bmp", "rgba16-1924.png"},
    {"q/rgb24largepal.bmp", "rgb24.png"},
    {"q/rgb24prof.bmp", "rgb24.png"},
    {"q/rgb24lprof.bmp", "rgb24.png"},
    {"q/rgb32h52.bmp", "rgb24.png"},
    {"q/rgb32-xbgr.bmp", "rgb24.png"},
    {"q/rgb32fakealpha.bmp", "rgb24.png"},
    {"q/rgb32-111110.bmp", "rgb24.png", 1},
    {"q/rgb32-7187.bmp", "rgb32-7187.png", 1},
    {"q/rgba32-1.bmp", "rgba32.png"},
    {"q/rgba32-2.bmp", "rgba32.png"},
    {"q/rgba32-1010102.bmp", "rgba32-1010102.png", 1},
    {"q/rgba32-81284.bmp", "rgba32-81284.png", 1},
    {"q/rgba32-61754.bmp", "rgba32-61754.png", 1},
    {"q/rgba32abf.bmp", "rgba32.png"},
    {"q/rgba32h56.bmp", "rgba32.png"},
    {"b/rgb16-880.bmp", "rgb16-880.png"},
};
// A tolerance of 1 is given to files with channels wider than 8 bits, where the two sides may
// round a scaled sample differently.
INSTANTIATE_TEST_SUITE_P(Questionable, BmpSuiteReference, ::testing::ValuesIn(kQuestionableFiles), SuiteCaseName);

// For files that are judged by whether they load, with no look at their pixels.
struct SuiteOutcome {
  const char* bmp;
  std::string message;  // empty: loads at the size its header gives
};

std::ostream& operator<<(std::ostream& os, const SuiteOutcome& c) { return os << c.bmp; }

// A suite of its own, because its parameter has a message where SuiteCase has a reference picture.
class BmpSuiteOutcome : public ::testing::TestWithParam<SuiteOutcome> {};

TEST_P(BmpSuiteOutcome, LoadsOrFailsWithOurMessage) {
  const SuiteOutcome& c = GetParam();
  const Loaded loaded = LoadFile((SuiteDir() / c.bmp).string());
  // Covers both outcomes: a successful load leaves the error empty, and so is the expected message
  // then.
  EXPECT_EQ(loaded.error, c.message);
  if (c.message.empty()) {
    ASSERT_TRUE(loaded.picture);
    // The files expected to load here share one size, 127 x 64, so it is written out instead of
    // being stored in the cases.
    EXPECT_EQ(loaded.picture->Width(), 127);
    EXPECT_EQ(loaded.picture->Height(), 64);
  }
}

// Damage that still leaves a way to find the pixels is tolerated: the cases with wrong densities,
// file size, palette size or run-length data expect a picture. A bad bit count, plane count, width
// or header size is refused as invalid, and missing data gives the short-file message.
INSTANTIATE_TEST_SUITE_P(
    WithoutReference, BmpSuiteOutcome,
    ::testing::Values(SuiteOutcome{"q/pal1huffmsb.bmp", kInvalid}, SuiteOutcome{"q/rgb24jpeg.bmp", kInvalid},
                      SuiteOutcome{"q/rgb24png.bmp", kInvalid}, SuiteOutcome{"q/rgba64.bmp", kInvalid},
                      SuiteOutcome{"q/rgb24prof2.bmp", ""},  // its colour profile is not applied
                      SuiteOutcome{"b/badbitcount.bmp", kInvalid}, SuiteOutcome{"b/badbitssize.bmp", ""},
                      SuiteOutcome{"b/baddens1.bmp", ""}, SuiteOutcome{"b/baddens2.bmp", ""},
                      SuiteOutcome{"b/badfilesize.bmp", ""}, SuiteOutcome{"b/badheadersize.bmp", kInvalid},
                      SuiteOutcome{"b/badpalettesize.bmp", ""}, SuiteOutcome{"b/badplanes.bmp", kInvalid},
                      SuiteOutcome{"b/badrle.bmp", ""}, SuiteOutcome{"b/badrle4.bmp", ""},
                      SuiteOutcome{"b/badrle4bis.bmp", ""}, SuiteOutcome{"b/badrle4ter.bmp", ""},
                      SuiteOutcome{"b/badrlebis.bmp", ""}, SuiteOutcome{"b/badrleter.bmp", ""},
                      SuiteOutcome{"b/badwidth.bmp", kInvalid}, SuiteOutcome{"b/pal8badindex.bmp", ""},
                      SuiteOutcome{"b/reallybig.bmp", kShort}, SuiteOutcome{"b/rletopdown.bmp", kInvalid},
                      SuiteOutcome{"b/shortfile.bmp", kShort}, SuiteOutcome{"x/ba-bm.bmp", kInvalid}),
    [](const auto& info) {
      std::string name = info.param.bmp;
      for (char& ch : name) {
        // Test names may hold letters, digits and underscores. The cast matters because isalnum is
        // undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Walks the whole suite folder, including files that no table above lists, and needs no
// expectation for them: loading by path and loading from memory just have to agree.
TEST(BmpSuite, FileAndBytesGiveTheSameOutcomeForEveryFile) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SuiteDir())) {
    // Skips directories and the reference PNGs.
    if (entry.path().extension() != ".bmp") continue;
    // Adds the path to failures reported from inside the comparison, which does not know which
    // file it was given.
    SCOPED_TRACE(entry.path().string());
    ++files;
    ExpectSameOutcome(LoadFile(entry.path().string()), LoadBytes(test::ReadBytes(entry.path().string())));
  }
  // The exact count catches a missing or incomplete suite; with no files found, the loop would
  // otherwise pass without comparing anything.
  EXPECT_EQ(files, 91);
}

}  // namespace
}  // namespace velmora::graphics
