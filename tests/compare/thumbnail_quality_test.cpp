// The figures of a source and its two written thumbnails: the source's pixels and alpha as
// each kind gives them, the references flattened the way each method flattens, and the
// figures equal to what the comparison functions give on pictures read by libpng.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "compare/flattening.h"
#include "compare/quality.h"
#include "compare/thumbnail_quality.h"
#include "graphics/core/picture_error.h"
#include "graphics/picture.h"
#include "jpeg_test_util.h"
#include "support/bmp_builder.h"
#include "support/gif_builder.h"
#include "support/png_builder.h"
#include "support/reference_thumbnail.h"
#include "support/source_rgba.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora::compare {
namespace {

using test::Backdrop;
using test::MakeReferenceThumbnail;
using test::ResampleReference;

using Rgba = std::array<int, 4>;

// --- The source as RGBA, kind by kind ------------------------------------------------------

struct SourceCase {
  const char* name;
  // The picture kind is chosen from the path, so this decides which reader gets the file. The
  // upper-case BMP row checks that letter case does not matter.
  const char* extension;
  std::function<std::vector<std::uint8_t>()> file;
  int width, height;
  std::vector<Rgba> pixels;  // top row first; alpha 0 pixels are checked for alpha alone
  int tolerance;             // per colour sample (JPEG is lossy)
};

// Colours are 0xRRGGBB, row by row from the top: 0x102030 is the first pixel of the second row and
// is expected as {0x10, 0x20, 0x30, 255}.
std::vector<std::uint8_t> OpaqueBmp() {
  return test::BmpBuilder(3, 2, 24).Pixels({0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x808080}).Build();
}

// The pixels are palette indices: 0, 1 in the top row and 1, 0 below, so the two colours swap
// places between the rows and a flipped picture would show.
std::vector<std::uint8_t> PalettedBmp() {
  return test::BmpBuilder(2, 2, 8).Palette({{10, 20, 30}, {200, 100, 0}}).Pixels({0, 1, 1, 0}).Build();
}

// Three RGBA pixels with alphas 255, 128 and 0. The half-transparent green must keep its full 255,
// so a reader that multiplied colour by alpha would fail.
std::vector<std::uint8_t> AlphaPng() {
  test::PngPixels p{3, 1, 6, 8, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0}};
  return test::MakePng(p);
}

// Truecolour with tRNS naming the colour (10, 20, 30).
std::vector<std::uint8_t> KeyedPng() {
  // The key colour stands first and last, so the top left and bottom right pixels must come out
  // with alpha 0 and the two between them opaque.
  test::PngPixels p{2, 2, 2, 8, {10, 20, 30, 40, 50, 60, 70, 80, 90, 10, 20, 30}};
  test::PngFileOptions options;
  // For truecolour, tRNS holds two bytes a sample, the high byte first, even at 8 bits: 0, 10
  // means red 10.
  options.trns = {0, 10, 0, 20, 0, 30};
  return test::MakePng(p, options);
}

// A 4 x 3 screen with a 2 x 2 frame at (1, 1) whose index 1 is transparent.
std::vector<std::uint8_t> FramedGif() {
  // The frame's indices 0 to 3 land at (1,1), (2,1), (1,2) and (2,2), which are entries 5, 6, 9
  // and 10 of the expected list. Entry 6 is the transparent index, and the screen outside the
  // frame must have alpha 0 too, not the background colour.
  return test::GifBuilder(4, 3)
      .GlobalColorTable(test::DistinctColors(4))
      .Background(3)
      .GraphicControl(0, 0, 1)
      .Image({.left = 1, .top = 1, .width = 2, .height = 2, .indices = {0, 1, 2, 3}})
      .Trailer()
      .Bytes();
}

// One grey level everywhere at the highest quality, so the decoded samples can be held to within
// one level of 90.
std::vector<std::uint8_t> FlatJpeg() {
  test::jpeg::Recipe recipe;
  recipe.width = 16;
  recipe.height = 8;
  recipe.flat = 90;
  recipe.quality = 100;
  return test::jpeg::EncodeJpeg(recipe);
}

// Works out the colour the GIF's table is expected to hold at index i; it must stay in step with
// test::DistinctColors. For i = 2 this gives 74, 182 and 302 % 256 = 46.
Rgba Distinct(int i) { return {i * 37 % 256, i * 91 % 256, i * 151 % 256, 255}; }

std::vector<Rgba> Repeat(Rgba pixel, int count) { return std::vector<Rgba>(static_cast<std::size_t>(count), pixel); }

class SourcePixels : public ::testing::TestWithParam<SourceCase> {};

// Takes each case through the path a real source takes: written to disk, its kind chosen by name,
// loaded, then turned into RGBA and compared pixel by pixel.
TEST_P(SourcePixels, ColoursAndAlphaAsTheKindGivesThem) {
  const SourceCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File(std::string("source.") + c.extension);
  test::WriteBytes(path, c.file());
  const auto picture = graphics::CreatePicture(thumbnail::ChoosePictureKind(path));
  picture->LoadFromFile(path);

  const RgbaImage rgba = test::SourceRgba(*picture);
  ASSERT_EQ(rgba.width, c.width);
  ASSERT_EQ(rgba.height, c.height);
  // Catches a table row whose pixel list does not fit its width and height, before the loops index
  // past its end.
  ASSERT_EQ(c.pixels.size(), static_cast<std::size_t>(c.width * c.height));
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const Rgba& want = c.pixels[static_cast<std::size_t>(y * c.width + x)];
      const std::uint8_t* got = &rgba.Row(y)[static_cast<std::size_t>(x) * 4];
      EXPECT_EQ(got[3], want[3]) << "alpha at " << x << "," << y;
      // A fully transparent pixel has no visible colour, so the kinds are free to differ in what
      // they leave there.
      if (want[3] == 0) continue;
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], c.tolerance) << "channel " << i << " at " << x << "," << y;
    }
  }
}

// The pixel lists run row by row from the top, with pixel (x, y) at y * width + x. The last
// argument names each test after its case; GoogleTest needs these names to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SourcePixels,
    ::testing::Values(
        SourceCase{"OpaqueBmp",
                   "bmp",
                   OpaqueBmp,
                   3,
                   2,
                   {{255, 0, 0, 255},
                    {0, 255, 0, 255},
                    {0, 0, 255, 255},
                    {0x10, 0x20, 0x30, 255},
                    {255, 255, 255, 255},
                    {128, 128, 128, 255}},
                   0},
        SourceCase{"PalettedBmp",
                   "BMP",
                   PalettedBmp,
                   2,
                   2,
                   {{10, 20, 30, 255}, {200, 100, 0, 255}, {200, 100, 0, 255}, {10, 20, 30, 255}},
                   0},
        SourceCase{"PngAlphaChannel", "png", AlphaPng, 3, 1, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}}, 0},
        SourceCase{"PngTransparentColour",
                   "png",
                   KeyedPng,
                   2,
                   2,
                   {{10, 20, 30, 0}, {40, 50, 60, 255}, {70, 80, 90, 255}, {10, 20, 30, 0}},
                   0},
        SourceCase{"GifFrameOnItsScreen",
                   "gif",
                   FramedGif,
                   4,
                   3,
                   {{0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    Distinct(0),
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    Distinct(2),
                    Distinct(3),
                    {0, 0, 0, 0}},
                   0},
        SourceCase{"JpegOpaque", "jpg", FlatJpeg, 16, 8, Repeat({90, 90, 90, 255}, 16 * 8), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Figures of written thumbnails ---------------------------------------------------------

RgbImage FromOracle(const test::OracleImage& image) {
  RgbImage out = MakeRgbImage(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Takes red, green and blue and drops whatever fourth value the decoded pixel has, since
      // thumbnails are compared as plain RGB.
      for (int i = 0; i < 3; ++i) out.Row(y)[static_cast<std::size_t>(x) * 3 + i] = image.At(x, y)[i];
    }
  }
  return out;
}

// Reads a written thumbnail with a second decoder, so that the report's own reading of the file is
// checked against something independent. The check inside is non-fatal because GoogleTest's fatal
// assertions cannot be used in a function that returns a value.
RgbImage ReadWithLibpng(const std::string& path) {
  const test::OracleImage image = test::DecodeWithLibpng(test::ReadBytes(path));
  EXPECT_EQ(image.error, "");
  return FromOracle(image);
}

// Gives 0xRRGGBB with strong changes from pixel to pixel. At (2, 3) red is 74 + 33 = 107, green 6
// + 9 = 15 and blue 1 * 29 = 29, which makes 0x6B0F1D.
std::uint32_t BusyColor(int x, int y) {
  return static_cast<std::uint32_t>(((x * 37 + y * 11) & 0xFF) << 16 | ((x * y + 3 * y) & 0xFF) << 8 |
                                    ((x ^ y) * 29 & 0xFF));
}

::testing::AssertionResult WithinOneLevel(const RgbImage& a, const RgbImage& b) {
  // Must come first: the loop runs over the samples of a and uses the same index in b.
  if (a.width != b.width || a.height != b.height) return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    if (std::abs(int{a.rgb[i]} - int{b.rgb[i]}) > 1) {
      // The braces widen the samples to int so that the message shows numbers; a bare byte would
      // be printed as a character.
      return ::testing::AssertionFailure() << "sample " << i << ": " << int{a.rgb[i]} << " against " << int{b.rgb[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

// Paths of the three files, not their pixels; the measuring and the libpng reader each open them
// again.
struct Written {
  std::string source, smooth, stretched;
};

// Writes the source first, since both thumbnail routines read it from disk, then keeps the paths
// they return. An empty path is reported here, where the cause is plain, rather than later as a
// file that cannot be read.
Written WriteThumbnails(const test::TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& file,
                        int size) {
  Written w{dir.File(name), "", ""};
  test::WriteBytes(w.source, file);
  w.smooth = thumbnail::MakeThumbScaleImage(w.source, size);
  w.stretched = thumbnail::MakeThumbStretchDraw(w.source, size);
  EXPECT_FALSE(w.smooth.empty());
  EXPECT_FALSE(w.stretched.empty());
  return w;
}

TEST(MeasureThumbnails, OpaqueBitmapFiguresAreTheComparisonFunctionsOnTheFiles) {
  test::TempDir dir;
  const int width = 97, height = 61;
  const Written w = WriteThumbnails(dir, "busy.bmp", test::BmpBuilder(width, height, 24).Pixels(BusyColor).Build(), 50);

  // Rebuilt from the formula instead of loaded from the file, so a mistake in reading the bitmap
  // would show up as a reference that differs.
  RgbaImage source = MakeRgbaImage(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = BusyColor(x, y);
      std::uint8_t* p = &source.Row(y)[static_cast<std::size_t>(x) * 4];
      // Splits 0xRRGGBB into bytes: 0x6B0F1D gives 0x6B, 0x0F and 0x1D. The casts keep only the
      // low eight bits.
      p[0] = static_cast<std::uint8_t>(c >> 16);
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c);
      p[3] = 255;
    }
  }
  const RgbImage smooth = ReadWithLibpng(w.smooth);
  const RgbImage stretched = ReadWithLibpng(w.stretched);
  // With every alpha at 255 no backdrop shows through, so black here and white below name each
  // method's own but do not change the result.
  const RgbImage smoothReference = MakeReferenceThumbnail(source, smooth.width, smooth.height, Backdrop::Black);
  const RgbImage stretchedReference =
      MakeReferenceThumbnail(source, stretched.width, stretched.height, Backdrop::White);

  const QualityReport report = MeasureThumbnails(w.source, w.smooth, w.stretched);
  EXPECT_FALSE(report.sourceHasTransparency);
  EXPECT_EQ(report.sourceWidth, width);
  EXPECT_EQ(report.sourceHeight, height);
  EXPECT_EQ(report.smooth.thumbnail.rgb, smooth.rgb);
  EXPECT_EQ(report.stretched.thumbnail.rgb, stretched.rgb);
  // The streamed reference is the whole-picture one up to the rounding of its sums.
  EXPECT_TRUE(WithinOneLevel(report.smooth.reference, smoothReference));
  EXPECT_TRUE(WithinOneLevel(report.stretched.reference, stretchedReference));
  // Measured against the report's own reference, not the one made above: the two may differ by a
  // level in places, and that alone would move the figure.
  EXPECT_DOUBLE_EQ(report.smooth.psnr, Psnr(smooth, report.smooth.reference));
  EXPECT_DOUBLE_EQ(report.smooth.ssim, Ssim(smooth, report.smooth.reference));
  EXPECT_DOUBLE_EQ(report.stretched.psnr, Psnr(stretched, report.stretched.reference));
  EXPECT_DOUBLE_EQ(report.stretched.ssim, Ssim(stretched, report.stretched.reference));
  // A busy picture is not reproduced exactly by either method.
  EXPECT_TRUE(std::isfinite(report.smooth.psnr));
  EXPECT_TRUE(std::isfinite(report.stretched.psnr));
  EXPECT_LT(report.stretched.ssim, 1.0);
}

// Top half transparent red, bottom half opaque blue: the transparent red lends no colour,
// and each reference shows the method's own backdrop where the source is transparent.
TEST(MeasureThumbnails, TransparentSourceIsFlattenedAsEachMethodFlattensIt) {
  test::TempDir dir;
  test::PngPixels pixels{100, 100, 6, 8, {}};
  // The samples need their full size of 40000 before the loops write to them through At.
  pixels.samples.resize(100 * 100 * 4);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const bool top = y < 50;
      // The hidden red is there to be noticed: a resampler that averaged colours without weighting
      // them by alpha would let it leak into the top of the references.
      pixels.At(x, y, 0) = top ? 255 : 0;
      pixels.At(x, y, 1) = 0;
      pixels.At(x, y, 2) = top ? 0 : 255;
      pixels.At(x, y, 3) = top ? 0 : 255;
    }
  }
  const Written w = WriteThumbnails(dir, "half.png", test::MakePng(pixels), 50);
  const QualityReport report = MeasureThumbnails(w.source, w.smooth, w.stretched);

  EXPECT_TRUE(report.sourceHasTransparency);
  const RgbImage& black = report.smooth.reference;
  const RgbImage& white = report.stretched.reference;
  ASSERT_EQ(black.width, 50);
  ASSERT_EQ(white.height, 50);
  // Returns ints so that a failed comparison prints readable numbers.
  const auto pixel = [](const RgbImage& image, int x, int y) {
    const std::uint8_t* p = &image.Row(y)[static_cast<std::size_t>(x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Rows 0 and 49 lie farthest from the edge between the halves, which falls between thumbnail
  // rows 24 and 25, so no blending across it reaches the pixels checked.
  EXPECT_EQ(pixel(black, 10, 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(pixel(white, 10, 0), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(pixel(black, 10, 49), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(pixel(white, 10, 49), (std::array<int, 3>{0, 0, 255}));
}

// A flat opaque picture: both methods and the reference give the same flat colour.
TEST(MeasureThumbnails, IdenticalThumbnailAndReferenceGiveInfinitePsnr) {
  test::TempDir dir;
  const Written w = WriteThumbnails(
      dir, "flat.bmp", test::BmpBuilder(80, 40, 24).Pixels([](int, int) { return 0x3C78B4u; }).Build(), 60);
  const QualityReport report = MeasureThumbnails(w.source, w.smooth, w.stretched);
  EXPECT_EQ(report.smooth.thumbnail.rgb, report.smooth.reference.rgb);
  // PSNR divides by the mean squared error, so infinity means that not one sample differs.
  EXPECT_EQ(report.smooth.psnr, std::numeric_limits<double>::infinity());
  EXPECT_EQ(report.stretched.psnr, std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(report.smooth.ssim, 1.0);
}

// --- Each method's backdrop ----------------------------------------------------------------

// A source of one colour and one alpha everywhere: whatever the resampling, each method's
// thumbnail is that colour flattened its own way, and so is its reference when the reference
// is flattened the same way. Any other backdrop would show as a finite PSNR.
struct BackdropCase {
  const char* name;
  const char* extension;
  std::function<std::vector<std::uint8_t>()> file;
  // The flattening the report must name for each method; the test also proves it by the pixels.
  Flattening smooth, stretched;
  // Expected value of sourceHasTransparency, which must follow what the format means by its bytes.
  bool transparent;
};

constexpr int kFlatWidth = 40, kFlatHeight = 30;

// The pixel must hold as many samples as the colour type has channels: four for type 6, three for
// 2, one for 0 and 3. It is repeated 40 * 30 = 1200 times.
test::PngPixels FlatPng(int colorType, std::vector<std::uint16_t> pixel) {
  test::PngPixels p{kFlatWidth, kFlatHeight, colorType, 8, {}};
  for (int i = 0; i < kFlatWidth * kFlatHeight; ++i) p.samples.insert(p.samples.end(), pixel.begin(), pixel.end());
  return p;
}

// Alpha 128 is about half, so the colour over black and over white come out far apart and a
// mixed-up backdrop cannot pass.
std::vector<std::uint8_t> AlphaChannelPng() { return test::MakePng(FlatPng(6, {200, 100, 50, 128})); }

std::vector<std::uint8_t> GreyKeyPng() {
  test::PngFileOptions options;
  // A grey key is a single two-byte sample, here 77, the value of every pixel. The whole picture
  // is therefore transparent.
  options.trns = {0, 77};
  return test::MakePng(FlatPng(0, {77}), options);
}

std::vector<std::uint8_t> RgbKeyPng() {
  test::PngFileOptions options;
  options.trns = {0, 10, 0, 20, 0, 30};
  return test::MakePng(FlatPng(2, {10, 20, 30}), options);
}

// Entry 1 of three is the one not opaque: one transparent colour.
std::vector<std::uint8_t> PaletteKeyPng() {
  test::PngFileOptions options;
  options.plte = {255, 0, 0, 90, 140, 190, 0, 0, 255};
  // For a palette, tRNS has one byte for each entry. Entry 1, used by every pixel, is wholly
  // transparent and has the colour 90, 140, 190, which the smooth thumbnail is expected to show.
  options.trns = {255, 0, 255};
  return test::MakePng(FlatPng(3, {1}), options);
}

// Two entries below opaque: alpha.
std::vector<std::uint8_t> PaletteAlphaPng() {
  test::PngFileOptions options;
  options.plte = {255, 0, 0, 90, 140, 190, 0, 0, 255};
  // The pixels use entry 1 again, now with alpha 100. Entry 2 is used by no pixel, yet it counts
  // when the palette is judged.
  options.trns = {255, 100, 0};
  return test::MakePng(FlatPng(3, {1}), options);
}

// Every pixel transparent; the background entry (red) of the global table shows in the smooth
// thumbnail.
std::vector<std::uint8_t> TransparentGifWithGlobalTable() {
  // Every index is 2, the transparent one, so the green of entry 2 must not appear. The background
  // index 1 picks red, which is what kOverRed expects.
  return test::GifBuilder(kFlatWidth, kFlatHeight)
      .GlobalColorTable({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}})
      .Background(1)
      .GraphicControl(0, 0, 2)
      .Image({.left = 0,
              .top = 0,
              .width = kFlatWidth,
              .height = kFlatHeight,
              .indices = std::vector<std::uint8_t>(kFlatWidth * kFlatHeight, 2)})
      .Trailer()
      .Bytes();
}

// The same with a local table only: no background colour, so black.
std::vector<std::uint8_t> TransparentGifWithLocalTable() {
  // The background index is still 1, but there is no global table for it to point into. Red at
  // entry 1 of the local table must not be taken in its place.
  return test::GifBuilder(kFlatWidth, kFlatHeight)
      .Background(1)
      .GraphicControl(0, 0, 2)
      .Image({.left = 0,
              .top = 0,
              .width = kFlatWidth,
              .height = kFlatHeight,
              .indices = std::vector<std::uint8_t>(kFlatWidth * kFlatHeight, 2),
              .localColorTable = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}})
      .Trailer()
      .Bytes();
}

// The fourth byte is 0 everywhere and is no alpha: both methods draw the colour.
std::vector<std::uint8_t> Bmp32WithZeroFourthByte() {
  // Read as alpha, the zero top byte would make the whole picture transparent. The case expects
  // 0x336699 from both methods and no transparency in the report.
  return test::BmpBuilder(kFlatWidth, kFlatHeight, 32).Pixels([](int, int) { return 0x00336699u; }).Build();
}

class BackdropOfEachMethod : public ::testing::TestWithParam<BackdropCase> {};

// Checks the named flattenings first, then the pixels. Exact equality is fair here because
// resampling a flat picture cannot change its colour, which leaves the backdrop as the one thing
// that could differ.
TEST_P(BackdropOfEachMethod, ThumbnailEqualToItsReferenceScoresPerfectly) {
  const BackdropCase& c = GetParam();
  test::TempDir dir;
  const Written w = WriteThumbnails(dir, std::string("flat.") + c.extension, c.file(), 50);
  const QualityReport report = MeasureThumbnails(w.source, w.smooth, w.stretched);
  EXPECT_EQ(report.flattenings.smooth, c.smooth) << DescribeFlattening(report.flattenings.smooth);
  EXPECT_EQ(report.flattenings.stretched, c.stretched) << DescribeFlattening(report.flattenings.stretched);
  EXPECT_EQ(report.sourceHasTransparency, c.transparent);
  EXPECT_EQ(report.smooth.thumbnail.rgb, report.smooth.reference.rgb);
  EXPECT_EQ(report.stretched.thumbnail.rgb, report.stretched.reference.rgb);
  EXPECT_EQ(report.smooth.psnr, std::numeric_limits<double>::infinity());
  EXPECT_EQ(report.stretched.psnr, std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(report.smooth.ssim, 1.0);
  EXPECT_DOUBLE_EQ(report.stretched.ssim, 1.0);
}

// Red is entry 1 of the global table in TransparentGifWithGlobalTable, its background entry; the
// two must change together.
const Flattening kOverRed{FlattenRule::OverColor, {255, 0, 0}};

// Sources with one transparent colour expect the smooth method to show the colour itself and the
// other to mask it onto white, while real alpha goes over black and onto white. The two GIF rows
// share their pixels and differ only in where the colour table is.
INSTANTIATE_TEST_SUITE_P(
    TransparentSources, BackdropOfEachMethod,
    ::testing::Values(
        BackdropCase{"PngAlphaChannel", "png", AlphaChannelPng, kOverBlack, kOntoWhite, true},
        BackdropCase{"PngGreyTransparentColour", "png", GreyKeyPng, kOwnColor, kMaskOntoWhite, true},
        BackdropCase{"PngRgbTransparentColour", "png", RgbKeyPng, kOwnColor, kMaskOntoWhite, true},
        BackdropCase{"PngPaletteTransparentColour", "png", PaletteKeyPng, kOwnColor, kMaskOntoWhite, true},
        BackdropCase{"PngPaletteAlpha", "png", PaletteAlphaPng, kOverBlack, kOntoWhite, true},
        BackdropCase{"GifWithGlobalTable", "gif", TransparentGifWithGlobalTable, kOverRed, kMaskOntoWhite, true},
        BackdropCase{"GifWithoutGlobalTable", "gif", TransparentGifWithLocalTable, kOverBlack, kMaskOntoWhite, true},
        BackdropCase{"Bmp32Bits", "bmp", Bmp32WithZeroFourthByte, kOwnColor, kOwnColor, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeasureThumbnails, ASourceOfNoPictureKindFailsWithTheRoutinesText) {
  test::TempDir dir;
  // The thumbnails come from a good bitmap, so the source's name is the only thing left that can
  // make the measuring fail.
  const Written w = WriteThumbnails(dir, "a.bmp", OpaqueBmp(), 50);
  try {
    // No file of this name is written by the test: the expected error is about the extension, not
    // about a file that is missing.
    MeasureThumbnails(dir.File("a.jpeg"), w.smooth, w.stretched);
    FAIL() << "no exception";
  } catch (const graphics::PictureError& e) {
    // The whole text is compared, including the brackets that hold only a dot and not the
    // extension given.
    EXPECT_STREQ(e.what(), "Unknown picture file extension (.)");
  }
}

}  // namespace
}  // namespace velmora::compare
