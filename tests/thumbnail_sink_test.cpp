// The thumbnails made from rows as they are read, against ScaleImage and the colour-on-colour
// stretch of the whole picture: byte for byte, whatever the order of the rows and the width
// of their pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>

#include "graphics/core/bitmap.h"
#include "graphics/draw/resample.h"
#include "graphics/draw/stretch.h"
#include "graphics/draw/thumbnail_sink.h"
#include "graphics/png/png_draw.h"
#include "thumbnail/thumb_size.h"

namespace velmora::graphics {
namespace {

struct SinkCase {
  int width, height, thumbSize;
  bool fourBytes;       // pixels of B, G, R and an unused byte
  bool bottomUp;        // rows arrive from the last to the first
  bool alpha = false;   // four bytes with alpha fourth, as a PNG with partial transparency
  bool bits = false;    // 1 bit per pixel, stretched by merging the bits
  bool masked = false;  // one transparent colour: stretched through a mask
};

std::ostream& operator<<(std::ostream& out, const SinkCase& c) {
  return out << c.width << "x" << c.height << "@" << c.thumbSize << (c.fourBytes ? "/32" : "/24")
             << (c.bottomUp ? "/up" : "/down") << (c.alpha ? "/alpha" : "") << (c.bits ? "/bits" : "")
             << (c.masked ? "/masked" : "");
}

TBitmap RandomPicture(int width, int height, TPixelFormat format, unsigned seed) {
  TBitmap picture;
  if (format == TPixelFormat::pf1bit) picture.SetPalette({TRgb{200, 30, 90}, TRgb{10, 250, 120}});
  picture.AllocateUninitialised(width, height, format);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (std::uint8_t& byte : picture.MutableRow(y)) byte = static_cast<std::uint8_t>(random());
  }
  return picture;
}

bool SameRows(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    const auto ra = a.Row(y), rb = b.Row(y);
    if (!std::equal(ra.begin(), ra.end(), rb.begin(), rb.end())) return false;
  }
  return true;
}

class ThumbnailSinkTest : public ::testing::TestWithParam<SinkCase> {};

TEST_P(ThumbnailSinkTest, GivesWhatTheWholePictureGives) {
  const SinkCase c = GetParam();
  const TPixelFormat format = c.bits        ? TPixelFormat::pf1bit
                              : c.fourBytes ? TPixelFormat::pf32bit
                                            : TPixelFormat::pf24bit;
  const TBitmap picture = RandomPicture(c.width, c.height, format, static_cast<unsigned>(c.width * 7919 + c.height));
  const double factor = thumbnail::SmoothScaleFactor(c.width, c.height, c.thumbSize);
  const ScaledSize stretchedSize = thumbnail::StretchedThumbSize(c.width, c.height, c.thumbSize);
  ASSERT_LT(ScaleImageSize(c.width, c.height, factor).width, c.width) << "the case must shrink";

  // A picture with partial transparency is converted by drawing it over black and stretched
  // by mixing its picks into white.
  TBitmap source = c.alpha ? png::DrawOverBlack(picture, ReadLimits{}) : picture;
  TBitmap smooth;
  ScaleImage(source, smooth, factor);
  TBitmap stretched;
  stretched.SetSize(stretchedSize.width, stretchedSize.height);
  const TRect rect{0, 0, stretched.Width(), stretched.Height()};
  // The mask: a third of the pixels at random, and the whole top left quarter, so that some
  // blocks are wholly transparent.
  const std::size_t maskStride = (static_cast<std::size_t>(c.width) + 7) / 8;
  std::vector<std::uint8_t> mask(maskStride * static_cast<std::size_t>(c.height), 0);
  if (c.masked) {
    std::mt19937 random(5);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        if (random() % 3 == 0 || (x < c.width / 2 && y < c.height / 2)) {
          mask[static_cast<std::size_t>(y) * maskStride + static_cast<std::size_t>(x) / 8] |=
              static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
      }
    }
  }
  if (c.alpha) {
    png::StretchAlphaOn(picture, stretched, rect);
  } else if (c.masked) {
    png::StretchMaskedOn(picture, mask, maskStride, stretched, rect);
  } else if (c.bits) {
    StretchAndMerge(picture, stretched, rect);
  } else {
    StretchColorOnColor(picture, stretched, rect);
  }

  ThumbnailSink sink(c.width, c.height, factor, stretchedSize);
  const std::vector<std::uint32_t> palette = PackedPalette(picture);
  if (c.bits) sink.MergeBits(palette[0], palette[1]);
  if (c.masked) sink.MergeOpaqueColors();
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(c.width));
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(c.width) * 3);
  int rowsGiven = 0;
  for (int i = 0; i < c.height; ++i) {
    const int y = c.bottomUp ? c.height - 1 - i : i;
    if (!sink.Wants(y)) continue;
    EXPECT_LE(y, sink.LastWantedRow());
    if (c.alpha) {
      sink.AddRowWithAlpha(y, picture.Row(y).data());
    } else if (c.masked) {
      sink.AddRowWithMask(y, picture.Row(y).data(),
                          std::span<const std::uint8_t>(&mask[static_cast<std::size_t>(y) * maskStride], maskStride));
    } else if (c.bits) {
      ReadRowColors(picture, y, palette, colors.data());
      for (std::size_t x = 0; x < colors.size(); ++x) {
        bgr[x * 3] = static_cast<std::uint8_t>(colors[x]);
        bgr[x * 3 + 1] = static_cast<std::uint8_t>(colors[x] >> 8);
        bgr[x * 3 + 2] = static_cast<std::uint8_t>(colors[x] >> 16);
      }
      sink.AddRowWithBits(y, bgr.data(), picture.Row(y));
    } else {
      sink.AddRow(y, picture.Row(y).data(), c.fourBytes ? 4 : 3);
    }
    ++rowsGiven;
  }
  EXPECT_GT(rowsGiven, 0);
  EXPECT_TRUE(SameRows(sink.TakeSmooth(), smooth)) << "smooth thumbnail differs";
  EXPECT_TRUE(SameRows(sink.TakeStretched(), stretched)) << "stretched thumbnail differs";
}

// Blocks of two and one (300 -> 200), rounding to even (400 x 101), sides far apart, a width
// just above the size, and tall pictures whose blocks hold hundreds of rows.
INSTANTIATE_TEST_SUITE_P(Sizes, ThumbnailSinkTest,
                         ::testing::Values(SinkCase{300, 300, 200, false, false}, SinkCase{300, 300, 200, true, true},
                                           SinkCase{301, 203, 50, false, true}, SinkCase{400, 101, 200, false, false},
                                           SinkCase{640, 480, 50, true, false}, SinkCase{1000, 333, 200, false, true},
                                           SinkCase{333, 1000, 137, false, false}, SinkCase{221, 5, 220, false, true},
                                           SinkCase{250, 249, 220, true, true}, SinkCase{900, 20000, 50, false, true},
                                           SinkCase{3001, 30, 220, true, false},
                                           SinkCase{301, 203, 50, true, false, true},
                                           SinkCase{333, 1000, 137, true, true, true},
                                           SinkCase{301, 203, 50, false, true, false, true},
                                           SinkCase{250, 700, 220, false, false, false, true},
                                           SinkCase{301, 203, 50, false, false, false, false, true},
                                           SinkCase{130, 517, 137, false, true, false, false, true}),
                         [](const auto& info) {
                           const SinkCase& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) + "_at" +
                                  std::to_string(c.thumbSize) + (c.fourBytes ? "_32bit" : "_24bit") +
                                  (c.bottomUp ? "_BottomUp" : "") + (c.alpha ? "_Alpha" : "") +
                                  (c.bits ? "_Bits" : "") + (c.masked ? "_Masked" : "");
                         });

// Every colour and alpha: drawn over black as a converted PNG is, and mixed into white as a
// stretched one is.
TEST(AlphaRules, MatchTheWholePictureDrawingForEveryColourAndAlpha) {
  TBitmap pairs;
  pairs.AllocateUninitialised(256, 256, TPixelFormat::pf32bit);
  for (int alpha = 0; alpha < 256; ++alpha) {
    std::uint8_t* row = pairs.MutableRow(alpha).data();
    for (int color = 0; color < 256; ++color) {
      row[color * 4 + 0] = static_cast<std::uint8_t>(color);
      row[color * 4 + 1] = static_cast<std::uint8_t>(255 - color);
      row[color * 4 + 2] = static_cast<std::uint8_t>(color ^ 0x5A);
      row[color * 4 + 3] = static_cast<std::uint8_t>(alpha);
    }
  }
  const TBitmap overBlack = png::DrawOverBlack(pairs, ReadLimits{});
  TBitmap overWhite;
  overWhite.SetSize(256, 256);
  png::StretchAlphaOn(pairs, overWhite, TRect{0, 0, 256, 256});
  int mismatches = 0;
  for (int alpha = 0; alpha < 256; ++alpha) {
    const auto in = pairs.Row(alpha), black = overBlack.Row(alpha), white = overWhite.Row(alpha);
    for (std::size_t i = 0; i < 256 * 4; ++i) {
      if (i % 4 == 3) continue;
      mismatches += black[i] != OverBlack(in[i], static_cast<unsigned>(alpha));
      mismatches += white[i] != OverWhite(in[i], static_cast<unsigned>(alpha));
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace velmora::graphics
