// Both thumbnails of PNG sources, read back with libpng and checked pixel by pixel against
// references worked out here from the source as libpng decodes it: the smooth one from the
// expected source bitmap (own colours, or drawn over black) through ScaleImage, the
// stretched one by picking, AND-merging through the mask, or blending over white by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/core/pixel_format.h"
#include "graphics/draw/resample.h"
#include "graphics/png/png_image.h"
#include "support/png_builder.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora::graphics {
namespace {

using test::OracleImage;
using test::PngFileOptions;
using test::PngPixels;

struct SourceCase {
  const char* name;
  int colorType;
  int bitDepth;
  bool interlaced;
  std::vector<std::uint8_t> trns;  // for palette pictures: alpha of entries 0, 1, ...
  PngTransparency kind;
};

// A palette whose entries 1 and 2 share a colour, so that only the index tells them apart.
std::vector<std::uint8_t> Palette(int bitDepth) {
  std::vector<std::uint8_t> plte;
  for (int i = 0; i < (1 << bitDepth); ++i) {
    plte.insert(plte.end(), {static_cast<std::uint8_t>(i * 53 + 20), static_cast<std::uint8_t>(200 - i * 7),
                             static_cast<std::uint8_t>(i * 29 + 3)});
  }
  if (bitDepth > 1) std::copy(plte.begin() + 3, plte.begin() + 6, plte.begin() + 6);
  return plte;
}

// The source picture: a pattern, with the transparent value over a block in the top-left
// corner and scattered elsewhere; beside it values that differ only below 8 bits or only
// in their palette index.
std::vector<std::uint8_t> SourceFile(const SourceCase& c, int width, int height) {
  PngPixels pixels = test::PatternPixels(width, height, c.colorType, c.bitDepth, 11);
  const bool keyed = !c.trns.empty() && c.colorType != 4 && c.colorType != 6;
  if (keyed) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool corner = x < width / 4 && y < height / 3;
        const int scatter = (x * 7 + y * 3) % 5;
        if (!corner && scatter > 1) continue;
        for (int ch = 0; ch < pixels.Channels(); ++ch) {
          std::uint16_t v =
              c.colorType == 3 ? 1 : static_cast<std::uint16_t>((c.trns[2 * ch] << 8) | c.trns[2 * ch + 1]);
          if (!corner && scatter == 1)
            v = c.colorType == 3 ? 2 : static_cast<std::uint16_t>(v ^ (c.bitDepth == 16 ? 1 : 0));
          pixels.At(x, y, ch) = v;
        }
      }
    }
  }
  PngFileOptions options;
  options.interlaced = c.interlaced;
  options.trns = c.trns;
  if (c.colorType == 3) options.plte = Palette(c.bitDepth);
  return test::MakePng(pixels, options);
}

std::uint8_t OverBlack(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }
std::uint8_t OverWhite(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}
// libpng gives a pixel of the transparent colour an alpha of 0 (a palette entry keeps its own).
bool Masked(const SourceCase& c, const std::uint8_t* rgba) {
  return c.kind == PngTransparency::SingleColor && rgba[3] != 255;
}

// The smooth thumbnail: the source bitmap by the transparency rule, then ScaleImage.
TBitmap SmoothReference(const SourceCase& c, const OracleImage& source, int size) {
  TBitmap bitmap;
  bitmap.AllocateUninitialised(source.width, source.height, TPixelFormat::pf24bit);
  for (int y = 0; y < source.height; ++y) {
    auto row = bitmap.MutableRow(y);
    for (int x = 0; x < source.width; ++x) {
      const std::uint8_t* p = source.At(x, y);
      const bool alpha = c.kind == PngTransparency::Alpha;
      for (int ch = 0; ch < 3; ++ch) {
        row[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(2 - ch)] =
            alpha ? OverBlack(p[ch], p[3]) : p[ch];
      }
    }
  }
  const int longer = std::max(source.width, source.height);
  TBitmap thumb;
  ScaleImage(bitmap, thumb, static_cast<double>(static_cast<long double>(size) / longer));
  return thumb;
}

std::string CompareSmooth(const TBitmap& expected, const OracleImage& actual) {
  if (expected.Width() != actual.width || expected.Height() != actual.height) return "size differs";
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const std::uint8_t* e = &expected.Row(y)[static_cast<std::size_t>(x) * 3];
      const std::uint8_t* a = actual.At(x, y);
      if (a[0] != e[2] || a[1] != e[1] || a[2] != e[0] || a[3] != 255) {
        return "smooth pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return {};
}

// The stretched thumbnail by hand: integer sizing, then per pixel the pick, the masked AND
// or the blend over white.
std::string CompareStretch(const SourceCase& c, const OracleImage& source, int size, const OracleImage& actual) {
  const int w = source.width, h = source.height;
  const int tw = w < h ? size * w / h : size;
  const int th = w < h ? size : size * h / w;
  if (actual.width != tw || actual.height != th) return "stretched size differs";
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      const int sx = x * w / tw, sy = y * h / th;
      std::uint8_t want[3];
      if (c.kind == PngTransparency::SingleColor) {
        const int sx1 = std::max(sx + 1, (x + 1) * w / tw), sy1 = std::max(sy + 1, (y + 1) * h / th);
        std::uint8_t merged[3] = {255, 255, 255};
        for (int v = sy; v < sy1; ++v) {
          for (int u = sx; u < sx1; ++u) {
            const std::uint8_t* p = source.At(u, v);
            if (Masked(c, p)) continue;
            for (int ch = 0; ch < 3; ++ch) merged[ch] &= p[ch];
          }
        }
        std::copy(merged, merged + 3, want);  // a block with no opaque pixel stays white
      } else {
        const std::uint8_t* p = source.At(sx, sy);
        for (int ch = 0; ch < 3; ++ch) want[ch] = c.kind == PngTransparency::Alpha ? OverWhite(p[ch], p[3]) : p[ch];
      }
      const std::uint8_t* a = actual.At(x, y);
      if (a[0] != want[0] || a[1] != want[1] || a[2] != want[2] || a[3] != 255) {
        return "stretched pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(a[0]) +
               "," + std::to_string(a[1]) + "," + std::to_string(a[2]) + " instead of " + std::to_string(want[0]) +
               "," + std::to_string(want[1]) + "," + std::to_string(want[2]);
      }
    }
  }
  return {};
}

struct ThumbCase {
  SourceCase source;
  int width, height, size;
};

class PngThumbnails : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(PngThumbnails, MatchTheReferencePixelForPixel) {
  const ThumbCase& t = GetParam();
  const auto bytes = SourceFile(t.source, t.width, t.height);
  const OracleImage source = test::DecodeWithLibpng(bytes);
  ASSERT_EQ(source.error, "");
  {
    TPngImage png;
    png.LoadFromBytes(bytes);
    ASSERT_EQ(png.Transparency(), t.source.kind);
  }
  test::TempDir dir;
  const std::string path = dir.File("source.png");
  test::WriteBytes(path, bytes);

  const std::string smooth = thumbnail::MakeThumbScaleImage(path, t.size);
  ASSERT_EQ(smooth, dir.File("thumb_source.png"));
  const OracleImage smoothThumb = test::DecodeWithLibpng(test::ReadBytes(smooth));
  ASSERT_EQ(smoothThumb.error, "");
  EXPECT_EQ(CompareSmooth(SmoothReference(t.source, source, t.size), smoothThumb), "");

  const std::string stretched = thumbnail::MakeThumbStretchDraw(path, t.size);
  ASSERT_EQ(stretched, dir.File("thumb1_source.png"));
  const OracleImage stretchedThumb = test::DecodeWithLibpng(test::ReadBytes(stretched));
  ASSERT_EQ(stretchedThumb.error, "");
  EXPECT_EQ(CompareStretch(t.source, source, t.size, stretchedThumb), "");
}

std::vector<ThumbCase> ThumbCases() {
  using T = PngTransparency;
  const std::vector<SourceCase> sources = {
      {"Grey1", 0, 1, false, {}, T::None},
      {"Grey2Adam7", 0, 2, true, {}, T::None},
      {"Grey4", 0, 4, false, {}, T::None},
      {"Grey8", 0, 8, false, {}, T::None},
      {"Grey16Adam7", 0, 16, true, {}, T::None},
      {"Grey8Key", 0, 8, false, {0, 99}, T::SingleColor},
      {"Grey16KeyAdam7", 0, 16, true, {0x80, 0x01}, T::SingleColor},
      {"Rgb8", 2, 8, false, {}, T::None},
      {"Rgb8Adam7", 2, 8, true, {}, T::None},
      {"Rgb16", 2, 16, false, {}, T::None},
      {"Rgb8Key", 2, 8, false, {0, 10, 0, 200, 0, 30}, T::SingleColor},
      {"Rgb16Key", 2, 16, false, {0x10, 0x00, 0x20, 0x00, 0x30, 0x00}, T::SingleColor},
      {"Palette1", 3, 1, false, {}, T::None},
      {"Palette2Adam7", 3, 2, true, {}, T::None},
      {"Palette4", 3, 4, false, {}, T::None},
      {"Palette8", 3, 8, false, {}, T::None},
      {"Palette4OneEntryHalfOpaque", 3, 4, false, {255, 128}, T::SingleColor},
      {"Palette8OneEntryAdam7", 3, 8, true, {255, 0, 255, 255}, T::SingleColor},
      {"Palette4SeveralEntries", 3, 4, false, {0, 60, 255, 200}, T::Alpha},
      {"Palette2AllOpaque", 3, 2, false, {255, 255, 255}, T::Alpha},
      {"GreyAlpha8", 4, 8, false, {}, T::Alpha},
      {"GreyAlpha16Adam7", 4, 16, true, {}, T::Alpha},
      {"Rgba8", 6, 8, false, {}, T::Alpha},
      {"Rgba8Adam7", 6, 8, true, {}, T::Alpha},
      {"Rgba16", 6, 16, false, {}, T::Alpha},
  };
  std::vector<ThumbCase> cases;
  for (const SourceCase& s : sources) {
    cases.push_back({s, 123, 77, 50});  // shrinking: 50 x 31 and 50 x 32
    cases.push_back({s, 13, 21, 60});   // enlarging, taller than wide: 37 x 60 and 36 x 60
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PngThumbnails, ::testing::ValuesIn(ThumbCases()), [](const auto& info) {
  return std::string(info.param.source.name) + "_" + std::to_string(info.param.width) + "x" +
         std::to_string(info.param.height);
});

// The conversion into a bitmap, on its own.
TEST(PngAssign, OwnColoursShareThePicturesPixels) {
  for (const auto& trns : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0, 5}}) {
    TPngImage png;
    png.LoadFromBytes(test::MakePng(test::PatternPixels(9, 4, 0, 8, 1), {.trns = trns}));
    TBitmap bitmap;
    bitmap.Assign(png);
    EXPECT_TRUE(bitmap.SharesPixelsWith(PngImageInspector::Pixels(png)));
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.TransparentColor(), trns.empty() ? std::nullopt : std::optional<TRgb>(TRgb{5, 5, 5}));
  }
}

TEST(PngAssign, PartialTransparencyIsDrawnOverBlackInto32Bits) {
  PngPixels pixels{4, 1, 6, 8, {200, 100, 50, 0, 200, 100, 50, 255, 200, 100, 50, 128, 1, 1, 1, 1}};
  TPngImage png;
  png.LoadFromBytes(test::MakePng(pixels));
  TBitmap bitmap;
  bitmap.Assign(png);
  ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
  const auto row = bitmap.Row(0);
  const std::vector<std::uint8_t> bgr(row.begin(), row.end());
  // 200 * 128 / 255 = 100.39 -> 100; 100 * 128 / 255 = 50.2 -> 50; 50 * 128 / 255 = 25.1 -> 25.
  EXPECT_EQ(bgr, (std::vector<std::uint8_t>{0, 0, 0, 0, 50, 100, 200, 255, 25, 50, 100, 128, 0, 0, 0, 1}));
}

// Drawn onto a destination that is not white, partial transparency mixes with what is there.
TEST(PngStretchDraw, AlphaMixesWithTheDestination) {
  PngPixels pixels{2, 1, 4, 8, {255, 0, 255, 51}};
  TPngImage png;
  png.LoadFromBytes(test::MakePng(pixels));
  TBitmap dest;
  dest.AllocateUninitialised(2, 1, TPixelFormat::pf24bit);
  std::fill(dest.MutableRow(0).begin(), dest.MutableRow(0).end(), std::uint8_t{100});
  dest.Canvas().StretchDraw(TRect{0, 0, 2, 1}, png);
  // Alpha 0 leaves 100; alpha 51 gives (255 * 51 + 100 * 204 + 127) / 255 = 131.
  EXPECT_EQ(std::vector<std::uint8_t>(dest.Row(0).begin(), dest.Row(0).end()),
            (std::vector<std::uint8_t>{100, 100, 100, 131, 131, 131}));
}

}  // namespace
}  // namespace velmora::graphics
