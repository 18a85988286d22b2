// The JPEG picture on pictures built in code: loading reads the header only, conversion
// decodes once with djpeg's pixels, the stretched drawing decodes only picked rows and
// draws exactly what the whole picture would, and hostile files fail cleanly.
#include <gtest/gtest.h>

#include <jerror.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/draw/stretch.h"
#include "graphics/jpeg/jpeg_image.h"
#include "graphics/jpeg/jpeg_reader.h"
#include "jpeg_test_util.h"

namespace velmora::graphics {
namespace {

using test::jpeg::ErrorOf;
using test::jpeg::SameRows;

using test::jpeg::CompareBitmaps;
using test::jpeg::CompareWithOracle;
using test::jpeg::DjpegDecodeBytes;
using test::jpeg::EncodeJpeg;
using test::jpeg::Recipe;
using test::jpeg::Space;

std::string JpegErrorText(int code) { return msg::Format(msg::kJpegError, code); }

TJPEGImage Loaded(const std::vector<std::uint8_t>& bytes) {
  TJPEGImage picture;
  picture.LoadFromBytes(bytes);
  return picture;
}

// The bytes of a dest bitmap's rows, the fourth byte of 32-bit pixels included.
// --- Every kind of picture decodes to djpeg's pixels ----------------------------------------

struct KindCase {
  const char* name;
  Recipe recipe;
};

std::vector<KindCase> Kinds() {
  auto make = [](int w, int h, Space space, int hs, int vs) {
    Recipe r;
    r.width = w;
    r.height = h;
    r.space = space;
    r.hSamp = hs;
    r.vSamp = vs;
    return r;
  };
  std::vector<KindCase> kinds = {
      {"ycc420", make(203, 131, Space::YCbCr, 2, 2)}, {"ycc422", make(203, 131, Space::YCbCr, 2, 1)},
      {"ycc440", make(203, 131, Space::YCbCr, 1, 2)}, {"ycc444", make(203, 131, Space::YCbCr, 1, 1)},
      {"ycc411", make(203, 131, Space::YCbCr, 4, 1)}, {"luma1x4", make(203, 131, Space::YCbCr, 1, 4)},
      {"luma2x4", make(97, 131, Space::YCbCr, 2, 4)}, {"grey", make(203, 131, Space::Grey, 1, 1)},
      {"grey2x2", make(45, 77, Space::Grey, 2, 2)},   {"rgb", make(97, 61, Space::Rgb, 1, 1)},
      {"cmykAdobe", make(97, 61, Space::Cmyk, 1, 1)}, {"ycckAdobe", make(97, 61, Space::Ycck, 2, 2)},
      {"onePixel", make(1, 1, Space::YCbCr, 2, 2)},   {"oneColumn", make(1, 300, Space::YCbCr, 2, 2)},
      {"oneRow", make(300, 1, Space::YCbCr, 2, 2)},
  };
  KindCase progressive{"progressive420", make(203, 131, Space::YCbCr, 2, 2)};
  progressive.recipe.progressive = true;
  KindCase progressiveGrey{"progressiveGrey", make(77, 45, Space::Grey, 1, 1)};
  progressiveGrey.recipe.progressive = true;
  KindCase progressiveCmyk{"progressiveCmyk", make(77, 45, Space::Cmyk, 1, 1)};
  progressiveCmyk.recipe.progressive = true;
  KindCase progressiveThin{"progressiveThin", make(2, 301, Space::YCbCr, 4, 2)};
  progressiveThin.recipe.progressive = true;
  KindCase restartRows{"restartRows420", make(203, 131, Space::YCbCr, 2, 2)};
  restartRows.recipe.restartRows = 1;
  KindCase restartBlocks{"restartBlocks444", make(203, 131, Space::YCbCr, 1, 1)};
  restartBlocks.recipe.restartBlocks = 3;
  KindCase restartProgressive{"restartProgressive", make(203, 131, Space::YCbCr, 2, 2)};
  restartProgressive.recipe.progressive = true;
  restartProgressive.recipe.restartBlocks = 5;
  KindCase arithmetic{"arithmetic420", make(203, 131, Space::YCbCr, 2, 2)};
  arithmetic.recipe.arithmetic = true;
  kinds.insert(kinds.end(), {progressive, progressiveGrey, progressiveCmyk, progressiveThin, restartRows, restartBlocks,
                             restartProgressive, arithmetic});
  return kinds;
}

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class JpegKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(JpegKinds, ConversionGivesDjpegsPixels) {
  const std::vector<std::uint8_t> bytes = EncodeJpeg(GetParam().recipe);
  const TJPEGImage picture = Loaded(bytes);
  EXPECT_EQ(picture.Width(), GetParam().recipe.width);
  EXPECT_EQ(picture.Height(), GetParam().recipe.height);
  EXPECT_FALSE(picture.HasDecodedPicture());

  TBitmap bitmap;
  bitmap.Assign(picture);
  const bool grey = GetParam().recipe.space == Space::Grey;
  EXPECT_EQ(bitmap.PixelFormat(), grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
  if (grey) {
    EXPECT_EQ(bitmap.Palette(), GreyRampPalette());
  }
  EXPECT_EQ(CompareWithOracle(bitmap, DjpegDecodeBytes(bytes)), "");
}

// The stretched drawing of a picture not yet decoded decodes only the picked rows; it must
// draw exactly what drawing the whole decoded picture draws.
TEST_P(JpegKinds, StretchingBeforeDecodingDrawsWhatTheWholePictureDraws) {
  const Recipe& r = GetParam().recipe;
  const std::vector<std::uint8_t> bytes = EncodeJpeg(r);
  struct Target {
    TPixelFormat format;
    int destW, destH;
    TRect rect;
  };
  const Target targets[] = {
      {TPixelFormat::pfDevice, 50, 33, {0, 0, 50, 33}},  // shrink
      {TPixelFormat::pfDevice, 7, 200, {0, 0, 7, 200}},  // shrink one way, enlarge the other
      {TPixelFormat::pf24bit, r.width * 2 + 1, r.height * 3, {0, 0, r.width * 2 + 1, r.height * 3}},  // enlarge
      {TPixelFormat::pfDevice, r.width, r.height, {0, 0, r.width, r.height}},                         // same size
      {TPixelFormat::pfDevice, 40, 30, {-13, -7, 51, 35}},  // partly off the destination
      {TPixelFormat::pf24bit, 1, 1, {0, 0, 1, 1}},
  };
  TJPEGImage decoded = Loaded(bytes);
  TBitmap whole;
  whole.Assign(decoded);
  for (const Target& t : targets) {
    SCOPED_TRACE(std::to_string(t.destW) + "x" + std::to_string(t.destH));
    TBitmap expected, actual;
    for (TBitmap* dest : {&expected, &actual}) {
      dest->SetPixelFormat(t.format);
      dest->SetSize(t.destW, t.destH);
    }
    decoded.StretchDrawOn(expected, t.rect);
    const TJPEGImage fresh = Loaded(bytes);
    fresh.StretchDrawOn(actual, t.rect);
    EXPECT_FALSE(fresh.HasDecodedPicture());
    EXPECT_TRUE(SameRows(expected, actual));
  }
  // Every destination height gives its own pattern of skipped and read rows.
  for (int height = 1; height <= r.height + 2; ++height) {
    TBitmap expected, actual;
    expected.SetSize(3, height);
    actual.SetSize(3, height);
    decoded.StretchDrawOn(expected, TRect{0, 0, 3, height});
    Loaded(bytes).StretchDrawOn(actual, TRect{0, 0, 3, height});
    ASSERT_TRUE(SameRows(expected, actual)) << "destination height " << height;
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, JpegKinds, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecode, ASecondConversionSharesTheFirstOnesPixels) {
  const TJPEGImage picture = Loaded(EncodeJpeg(Recipe{}));
  TBitmap first, second;
  first.Assign(picture);
  EXPECT_TRUE(picture.HasDecodedPicture());
  second.Assign(picture);
  EXPECT_TRUE(first.SharesPixelsWith(second));
  // Drawing after a conversion draws the kept picture.
  TBitmap dest;
  dest.SetSize(20, 15);
  picture.StretchDrawOn(dest, TRect{0, 0, 20, 15});
  EXPECT_TRUE(first.SharesPixelsWith(second));
}

// --- CMYK: which value is ink ---------------------------------------------------------------

struct InkCase {
  const char* name;
  Space space;
  bool adobe;
  int stored;  // every sample of the flat picture
  TRgb expected;
};

void PrintTo(const InkCase& c, std::ostream* os) { *os << c.name; }

class JpegInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(JpegInk, FlatPictureGivesTheColourOfItsInk) {
  Recipe r;
  r.width = 16;
  r.height = 16;
  r.space = GetParam().space;
  r.hSamp = r.vSamp = 1;
  r.adobeMarker = GetParam().adobe;
  r.quality = 100;
  r.flat = GetParam().stored;
  TBitmap bitmap;
  bitmap.Assign(Loaded(EncodeJpeg(r)));
  std::uint8_t bgr[3];
  test::jpeg::BitmapBgr(bitmap, 9, 5, bgr);
  EXPECT_EQ((TRgb{bgr[2], bgr[1], bgr[0]}), GetParam().expected);
}

// Adobe's programs store CMYK inverted (255 is no ink) and mark it with their APP14 marker;
// without the marker, 0 is no ink.
INSTANTIATE_TEST_SUITE_P(Conventions, JpegInk,
                         ::testing::Values(InkCase{"adobeNoInk", Space::Cmyk, true, 255, {255, 255, 255}},
                                           InkCase{"adobeFullInk", Space::Cmyk, true, 0, {0, 0, 0}},
                                           InkCase{"adobeHalf", Space::Cmyk, true, 128, {64, 64, 64}},
                                           InkCase{"plainNoInk", Space::Cmyk, false, 0, {255, 255, 255}},
                                           InkCase{"plainFullInk", Space::Cmyk, false, 255, {0, 0, 0}},
                                           InkCase{"plainHalf", Space::Cmyk, false, 127, {64, 64, 64}},
                                           InkCase{"ycckNoInk", Space::Ycck, true, 255, {255, 255, 255}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegInk, PlainCmykWithoutTheAdobeMarkerIsNotInverted) {
  Recipe r;
  r.width = 37;
  r.height = 29;
  r.space = Space::Cmyk;
  r.hSamp = r.vSamp = 1;
  r.adobeMarker = false;
  const std::vector<std::uint8_t> bytes = EncodeJpeg(r);
  const std::vector<std::uint8_t> cmyk = test::jpeg::RawCmyk(bytes);
  TBitmap bitmap;
  bitmap.Assign(Loaded(bytes));
  ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  auto light = [](int ink, int black) { return static_cast<std::uint8_t>(((255 - ink) * (255 - black) + 127) / 255); };
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const std::uint8_t* s = &cmyk[(static_cast<std::size_t>(y) * r.width + x) * 4];
      const std::uint8_t* p = &bitmap.Row(y)[static_cast<std::size_t>(x) * 3];
      ASSERT_EQ(p[2], light(s[0], s[3])) << x << "," << y;
      ASSERT_EQ(p[1], light(s[1], s[3])) << x << "," << y;
      ASSERT_EQ(p[0], light(s[2], s[3])) << x << "," << y;
    }
  }
}

// --- Loading ----------------------------------------------------------------------------------

TEST(JpegLoad, AnEmptyFileLoadsAsZeroByZeroAndDrawsNothing) {
  TJPEGImage picture = Loaded(EncodeJpeg(Recipe{}));
  picture.LoadFromBytes({});
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
  TBitmap bitmap;
  bitmap.Assign(picture);
  EXPECT_FALSE(bitmap.HasPixels());
  EXPECT_EQ(bitmap.Width(), 0);
  TBitmap dest, white;
  dest.SetSize(5, 5);
  white.SetSize(5, 5);
  picture.StretchDrawOn(dest, TRect{0, 0, 5, 5});
  EXPECT_TRUE(SameRows(dest, white));
}

TEST(JpegLoad, AFailedLoadKeepsThePictureItHad) {
  TJPEGImage picture = Loaded(EncodeJpeg(Recipe{}));
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  EXPECT_EQ(ErrorOf([&] { picture.LoadFromBytes(png); }), JpegErrorText(JERR_NO_SOI));
  EXPECT_EQ(picture.Width(), 64);
  EXPECT_EQ(picture.Height(), 48);
  TBitmap bitmap;
  bitmap.Assign(picture);
  EXPECT_EQ(bitmap.Width(), 64);
}

struct HeaderFault {
  const char* name;
  std::vector<std::uint8_t> bytes;
  int code;
};

std::vector<HeaderFault> HeaderFaults() {
  const std::vector<std::uint8_t> good = EncodeJpeg(Recipe{});
  std::vector<std::uint8_t> noImage(good.begin(), good.begin() + 2);  // SOI, then EOI
  noImage.insert(noImage.end(), {0xFF, 0xD9});
  std::vector<std::uint8_t> precision12 = good;
  precision12[test::jpeg::FindMarker(good, 0xC0) + 2] = 12;
  std::vector<std::uint8_t> sof3 = good;
  sof3[test::jpeg::FindMarker(good, 0xC0) - 1] = 0xC3;  // lossless
  return {
      {"pngSignature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, JERR_NO_SOI},
      {"text", {'h', 'e', 'l', 'l', 'o'}, JERR_NO_SOI},
      {"noImage", noImage, JERR_NO_IMAGE},
      {"zeroHeight", test::jpeg::WithSize(good, 64, 0), JERR_EMPTY_IMAGE},
      {"tooWide", test::jpeg::WithSize(good, 65535, 8), JERR_IMAGE_TOO_BIG},
      {"precision12", precision12, JERR_BAD_PRECISION},
      {"lossless", sof3, JERR_SOF_UNSUPPORTED},
      // SOI and the 18-byte JFIF segment, then nothing: the library ends the data with EOI.
      {"cutAfterJfif", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), JERR_NO_IMAGE},
  };
}

void PrintTo(const HeaderFault& c, std::ostream* os) { *os << c.name; }

class JpegHeaderFaults : public ::testing::TestWithParam<HeaderFault> {};

// Loading reads the header: a file whose header the library rejects fails there.
TEST_P(JpegHeaderFaults, FailAtLoadingWithTheLibrarysNumber) {
  TJPEGImage picture;
  EXPECT_EQ(ErrorOf([&] { picture.LoadFromBytes(GetParam().bytes); }), JpegErrorText(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(Faults, JpegHeaderFaults, ::testing::ValuesIn(HeaderFaults()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Damage behind the header -------------------------------------------------------------

// A progressive picture whose second scan has an impossible spectral band: the header reads,
// the image data does not.
std::vector<std::uint8_t> BadSecondScan() {
  Recipe r;
  r.progressive = true;
  const auto parts = test::jpeg::SplitScans(EncodeJpeg(r));
  std::vector<std::uint8_t> scan = parts.scans.at(0);
  const std::size_t sos = test::jpeg::FindMarker(scan, 0xDA);
  const std::size_t components = scan.at(sos + 2);
  scan.at(sos + 3 + 2 * components + 1) = 200;  // Se
  std::vector<std::uint8_t> file = parts.head;
  file.insert(file.end(), scan.begin(), scan.end());
  for (std::size_t i = 1; i < parts.scans.size(); ++i)
    file.insert(file.end(), parts.scans[i].begin(), parts.scans[i].end());
  file.insert(file.end(), parts.tail.begin(), parts.tail.end());
  return file;
}

TEST(JpegDamage, ImageDataThatDoesNotDecodeFailsAtConversionAndDrawing) {
  const std::vector<std::uint8_t> bytes = BadSecondScan();
  TJPEGImage picture = Loaded(bytes);
  EXPECT_EQ(picture.Width(), 64);
  TBitmap bitmap;
  EXPECT_EQ(ErrorOf([&] { bitmap.Assign(picture); }), JpegErrorText(JERR_BAD_PROGRESSION));
  EXPECT_FALSE(bitmap.HasPixels());
  EXPECT_FALSE(picture.HasDecodedPicture());
  // The drawing fails before it has written anything: the destination stays white.
  TBitmap dest, white;
  dest.SetSize(30, 20);
  white.SetSize(30, 20);
  EXPECT_EQ(ErrorOf([&] { picture.StretchDrawOn(dest, TRect{0, 0, 30, 20}); }), JpegErrorText(JERR_BAD_PROGRESSION));
  EXPECT_TRUE(SameRows(dest, white));
}

struct RecoveredCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

std::vector<RecoveredCase> Recovered() {
  Recipe baseline;
  baseline.width = 203;
  baseline.height = 131;
  const std::vector<std::uint8_t> good = EncodeJpeg(baseline);
  Recipe progressive = baseline;
  progressive.progressive = true;
  const std::vector<std::uint8_t> goodProgressive = EncodeJpeg(progressive);
  std::vector<std::uint8_t> garbled = good;
  for (std::size_t i = garbled.size() / 2; i < garbled.size() / 2 + 40; ++i)
    garbled[i] = static_cast<std::uint8_t>(i * 37);
  // What follows the last row of a one-scan picture is never read: a broken segment there
  // does not spoil a picture whose rows are all decoded.
  std::vector<std::uint8_t> brokenTail(good.begin(), good.end() - 2);
  brokenTail.insert(brokenTail.end(), {0xFF, 0xDB, 0x00, 0x02, 0xFF, 0xD9});
  return {
      {"cutInScan",
       std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 2 / 3))},
      {"cutAfterOneScan", test::jpeg::SplitScans(goodProgressive).head},
      {"cutInProgressiveScan",
       std::vector<std::uint8_t>(goodProgressive.begin(),
                                 goodProgressive.begin() + static_cast<std::ptrdiff_t>(goodProgressive.size() / 2))},
      {"garbledScanData", garbled},
      {"brokenSegmentAfterTheScan", brokenTail},
  };
}

void PrintTo(const RecoveredCase& c, std::ostream* os) { *os << c.name; }

class JpegRecovery : public ::testing::TestWithParam<RecoveredCase> {};

// Data that ends early or is damaged is a warning, not a failure: the library's own recovery
// stands, as in djpeg, and the stretched drawing draws the same recovered picture.
TEST_P(JpegRecovery, DecodesAsTheLibraryRecovers) {
  const std::vector<std::uint8_t>& bytes = GetParam().bytes;
  TJPEGImage picture = Loaded(bytes);
  TBitmap bitmap;
  ASSERT_EQ(ErrorOf([&] { bitmap.Assign(picture); }), "");
  EXPECT_EQ(CompareWithOracle(bitmap, DjpegDecodeBytes(bytes)), "");
  TBitmap expected, actual;
  expected.SetSize(61, 40);
  actual.SetSize(61, 40);
  picture.StretchDrawOn(expected, TRect{0, 0, 61, 40});
  Loaded(bytes).StretchDrawOn(actual, TRect{0, 0, 61, 40});
  EXPECT_TRUE(SameRows(expected, actual));
}

INSTANTIATE_TEST_SUITE_P(Damage, JpegRecovery, ::testing::ValuesIn(Recovered()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Untrusted sizes and scan counts ------------------------------------------------------------

TEST(JpegLimits, AHugeHeaderLoadsButIsRefusedBeforeAnythingIsAllocated) {
  const std::vector<std::uint8_t> bytes = test::jpeg::WithSize(EncodeJpeg(Recipe{}), 65500, 65500);
  TJPEGImage picture = Loaded(bytes);
  EXPECT_EQ(picture.Width(), 65500);
  EXPECT_EQ(picture.Height(), 65500);
  const std::string tooLarge =
      msg::Format(msg::kPictureTooLarge, 65500, 65500, static_cast<unsigned long long>(kDefaultPixelBudget));
  TBitmap bitmap;
  EXPECT_EQ(ErrorOf([&] { bitmap.Assign(picture); }), tooLarge);
  TBitmap dest;
  dest.SetSize(200, 200);
  EXPECT_EQ(ErrorOf([&] { picture.StretchDrawOn(dest, TRect{0, 0, 200, 200}); }), tooLarge);

  TJPEGImage small;
  small.SetReadLimits(ReadLimits{.maxPixels = 1u << 20});
  small.LoadFromBytes(test::jpeg::WithSize(EncodeJpeg(Recipe{}), 1025, 1024));
  EXPECT_EQ(ErrorOf([&] { bitmap.Assign(small); }),
            msg::Format(msg::kPictureTooLarge, 1025, 1024, static_cast<unsigned long long>(1u << 20)));
}

// Each block of a Huffman-coded picture takes at least a bit: a file with fewer bits than its
// header's blocks is refused before anything is allocated, instead of decoding to grey.
TEST(JpegLimits, AFileTooShortForItsSizeIsRefusedBeforeDecoding) {
  const std::vector<std::uint8_t> small = EncodeJpeg(Recipe{});  // 64 x 48, 4:2:0: 72 blocks
  const std::vector<std::uint8_t> claimsMore = test::jpeg::WithSize(small, 4000, 3000);
  const TJPEGImage picture = Loaded(claimsMore);
  EXPECT_EQ(picture.Width(), 4000);
  const std::string text = msg::Format(msg::kJpegTooShort, 4000, 3000);
  TBitmap bitmap, dest;
  EXPECT_EQ(ErrorOf([&] { bitmap.Assign(picture); }), text);
  dest.SetSize(40, 30);
  EXPECT_EQ(ErrorOf([&] { picture.StretchDrawOn(dest, TRect{0, 0, 40, 30}); }), text);

  // A picture cut short but with a bit per block left decodes as the library recovers.
  const std::vector<std::uint8_t> claimsLittleMore = test::jpeg::WithSize(small, 96, 64);
  EXPECT_EQ(ErrorOf([&] { bitmap.Assign(Loaded(claimsLittleMore)); }), "");
  EXPECT_EQ(bitmap.Width(), 96);

  // Arithmetic coding can spend less than a bit on a block: no such bound applies.
  Recipe arithmetic;
  arithmetic.arithmetic = true;
  EXPECT_EQ(ErrorOf([&] { bitmap.Assign(Loaded(test::jpeg::WithSize(EncodeJpeg(arithmetic), 1000, 800))); }), "");
  EXPECT_EQ(bitmap.Width(), 1000);
}

// A grey progressive picture whose first AC scan is repeated until the file holds scanCount
// scans. Each repeat is a full pass over the coefficients: only the count bounds the work.
std::vector<std::uint8_t> WithScans(int scanCount) {
  Recipe r;
  r.width = 16;
  r.height = 16;
  r.space = Space::Grey;
  r.hSamp = r.vSamp = 1;
  r.progressive = true;
  const auto parts = test::jpeg::SplitScans(EncodeJpeg(r));
  std::vector<std::uint8_t> file = parts.head;
  for (int i = 1; i < scanCount; ++i) file.insert(file.end(), parts.scans[0].begin(), parts.scans[0].end());
  file.insert(file.end(), parts.tail.begin(), parts.tail.end());
  return file;
}

TEST(JpegLimits, MoreScansThanTheLimitFailEverywhere) {
  TBitmap bitmap;
  EXPECT_EQ(ErrorOf([&] { bitmap.Assign(Loaded(WithScans(kMaxJpegScans))); }), "");
  const TJPEGImage tooMany = Loaded(WithScans(kMaxJpegScans + 1));
  const std::string text = msg::Format(msg::kJpegTooManyScans, kMaxJpegScans);
  EXPECT_EQ(ErrorOf([&] { bitmap.Assign(tooMany); }), text);
  TBitmap dest;
  dest.SetSize(8, 8);
  EXPECT_EQ(ErrorOf([&] { tooMany.StretchDrawOn(dest, TRect{0, 0, 8, 8}); }), text);
}

}  // namespace
}  // namespace velmora::graphics
