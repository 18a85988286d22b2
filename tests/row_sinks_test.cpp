// The sinks fed a picture's rows through a RowFeed, against the plain models: the smooth sink
// and the stretched drawing's sinks (colour on colour, bits merged) against support/
// reference_thumbs, and the mixing over white and the masked merge against the loops below.
// Byte for byte, whatever the order of the rows and the width of their pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>

#include "graphics/core/bitmap.h"
#include "graphics/core/row_feed.h"
#include "graphics/draw/pick_sink.h"
#include "graphics/draw/smooth_sink.h"
#include "graphics/draw/stretch_sink.h"
#include "support/reference_thumbs.h"
#include "thumbnail/thumb_size.h"

namespace velmora::graphics {
namespace {

namespace ref = test::ref;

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

// The test picture: random bytes per pixel, a random mask (a third of the pixels, and the whole
// top left quarter so that some blocks are wholly transparent), random bits.
struct Picture {
  RowShape shape;
  std::vector<std::vector<std::uint8_t>> pixels, mask, bits;

  ref::Rgb Color(int x, int y) const {
    const std::uint8_t* p = &pixels[y][static_cast<std::size_t>(x) * static_cast<std::size_t>(shape.bytesPerPixel)];
    return ref::Rgb{p[2], p[1], p[0]};
  }
  std::uint8_t Alpha(int x, int y) const { return pixels[y][static_cast<std::size_t>(x) * 4 + 3]; }
  bool Transparent(int x, int y) const { return (mask[y][x / 8] >> (7 - x % 8)) & 1; }
  int Bit(int x, int y) const { return (bits[y][x / 8] >> (7 - x % 8)) & 1; }
};

Picture MakePicture(const SinkCase& c) {
  Picture p;
  p.shape.width = c.width;
  p.shape.height = c.height;
  p.shape.bytesPerPixel = c.fourBytes || c.alpha ? 4 : 3;
  p.shape.alpha = c.alpha;
  p.shape.masked = c.masked;
  p.shape.bits = c.bits;
  p.shape.bitColors[0] = PackBgr(200, 30, 90);
  p.shape.bitColors[1] = PackBgr(10, 250, 120);
  std::mt19937 random(static_cast<unsigned>(c.width * 7919 + c.height));
  for (int y = 0; y < c.height; ++y) {
    std::vector<std::uint8_t> row(p.shape.PixelBytes()), mask(p.shape.BitRowBytes()), bits(p.shape.BitRowBytes());
    for (std::uint8_t& byte : row) byte = static_cast<std::uint8_t>(random());
    for (std::uint8_t& byte : bits) byte = static_cast<std::uint8_t>(random());
    for (int x = 0; x < c.width; ++x) {
      if (random() % 3 == 0 || (x < c.width / 2 && y < c.height / 2)) {
        mask[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      }
    }
    // A 1-bit picture's colours are those of its bits.
    if (c.bits) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t color = p.shape.bitColors[(bits[static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1];
        std::uint8_t* q = &row[static_cast<std::size_t>(x) * 3];
        q[0] = static_cast<std::uint8_t>(color);
        q[1] = static_cast<std::uint8_t>(color >> 8);
        q[2] = static_cast<std::uint8_t>(color >> 16);
      }
    }
    p.pixels.push_back(std::move(row));
    p.mask.push_back(std::move(mask));
    p.bits.push_back(std::move(bits));
  }
  return p;
}

// The picture for the oracle: its colours (drawn over black where it has alpha, each channel
// colour x alpha / 255 to the nearest), or its bits with their two colours.
ref::Picture OraclePicture(const Picture& p) {
  ref::Picture out;
  out.width = p.shape.width;
  out.height = p.shape.height;
  if (p.shape.bits) {
    out.bitsPerPixel = 1;
    out.palette = {ref::Rgb{200, 30, 90}, ref::Rgb{10, 250, 120}};
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) out.index.push_back(static_cast<std::uint8_t>(p.Bit(x, y)));
    return out;
  }
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      ref::Rgb c = p.Color(x, y);
      if (p.shape.alpha) {
        const auto over = [a = p.Alpha(x, y)](std::uint8_t v) {
          return static_cast<std::uint8_t>((v * a * 2 + 255) / 510);
        };
        c = ref::Rgb{over(c.r), over(c.g), over(c.b)};
      }
      out.colour.push_back(c);
    }
  }
  return out;
}

int Pick(int i, int source, int thumb) { return static_cast<int>(std::int64_t{i} * source / thumb); }

// The stretched thumbnail of a picture with alpha: the picked pixel mixed into white.
ref::Image MixedIntoWhite(const Picture& p, ref::Size size) {
  ref::Image out{size.width, size.height, {}};
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const int sx = Pick(x, p.shape.width, size.width), sy = Pick(y, p.shape.height, size.height);
      const unsigned a = p.Alpha(sx, sy);
      const auto mix = [a](unsigned v) { return static_cast<std::uint8_t>((v * a + 255 * (255 - a) + 127) / 255); };
      const ref::Rgb c = p.Color(sx, sy);
      out.pixels.push_back(ref::Rgb{mix(c.r), mix(c.g), mix(c.b)});
    }
  }
  return out;
}

// The stretched thumbnail through a mask: each pixel the AND of the opaque pixels of its
// block, white where the whole block is transparent.
ref::Image MergedThroughMask(const Picture& p, ref::Size size) {
  ref::Image out{size.width, size.height, {}};
  for (int y = 0; y < size.height; ++y) {
    const int y0 = Pick(y, p.shape.height, size.height);
    const int y1 = std::max(y0 + 1, Pick(y + 1, p.shape.height, size.height));
    for (int x = 0; x < size.width; ++x) {
      const int x0 = Pick(x, p.shape.width, size.width);
      const int x1 = std::max(x0 + 1, Pick(x + 1, p.shape.width, size.width));
      ref::Rgb merged{255, 255, 255};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          if (p.Transparent(sx, sy)) continue;
          const ref::Rgb c = p.Color(sx, sy);
          merged = ref::Rgb{static_cast<std::uint8_t>(merged.r & c.r), static_cast<std::uint8_t>(merged.g & c.g),
                            static_cast<std::uint8_t>(merged.b & c.b)};
        }
      }
      out.pixels.push_back(merged);
    }
  }
  return out;
}

// Empty when the bitmap holds the image; otherwise where they first differ.
std::string Differs(const TBitmap& bitmap, const ref::Image& image) {
  if (bitmap.Width() != image.width || bitmap.Height() != image.height) return "sizes differ";
  const int bytes = bitmap.PixelFormat() == TPixelFormat::pf24bit ? 3 : 4;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &bitmap.Row(y)[static_cast<std::size_t>(x * bytes)];
      if (ref::Rgb{p[2], p[1], p[0]} != image.At(x, y)) {
        return "pixel " + std::to_string(x) + ", " + std::to_string(y) + " differs";
      }
    }
  }
  return "";
}

class RowSinks : public ::testing::TestWithParam<SinkCase> {};

TEST_P(RowSinks, GiveWhatThePlainModelsGive) {
  const SinkCase c = GetParam();
  const Picture picture = MakePicture(c);
  const double factor = thumbnail::SmoothScaleFactor(c.width, c.height, c.thumbSize);
  const ScaledSize stretchedSize = thumbnail::StretchedThumbSize(c.width, c.height, c.thumbSize);

  SmoothSink smooth(picture.shape, factor, TBitmap());
  TBitmap white;
  white.SetSize(stretchedSize.width, stretchedSize.height);
  const auto stretched = StretchSink::For(
      WholePictureStretch(picture.shape, TRect{0, 0, stretchedSize.width, stretchedSize.height}), picture.shape, white);
  RowFeed feed(picture.shape);
  feed.Add(smooth);
  feed.Add(*stretched);
  int rowsGiven = 0;
  for (int i = 0; i < c.height; ++i) {
    const int y = c.bottomUp ? c.height - 1 - i : i;
    if (!feed.Wants(y)) continue;
    EXPECT_LE(y, feed.LastWantedRow());
    feed.Deliver(PictureRow{y, picture.pixels[y], c.masked ? picture.mask[y] : std::span<const std::uint8_t>{},
                            c.bits ? picture.bits[y] : std::span<const std::uint8_t>{}});
    ++rowsGiven;
  }
  EXPECT_GT(rowsGiven, 0);

  const ref::Picture oracle = OraclePicture(picture);
  EXPECT_EQ(Differs(smooth.TakeThumbnail(), ref::SmoothThumbnail(oracle, c.thumbSize)), "") << "smooth thumbnail";
  const ref::Size size{stretchedSize.width, stretchedSize.height};
  const ref::Image expected = c.alpha    ? MixedIntoWhite(picture, size)
                              : c.masked ? MergedThroughMask(picture, size)
                                         : ref::StretchThumbnail(oracle, c.thumbSize);
  EXPECT_EQ(Differs(stretched->TakeDrawing(), expected), "") << "stretched thumbnail";
}

// Blocks of two and one (300 -> 200), rounding to even (400 x 101), sides far apart, a width
// just above the size, tall pictures whose blocks hold hundreds of rows, and enlargements.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RowSinks,
    ::testing::Values(SinkCase{300, 300, 200, false, false}, SinkCase{300, 300, 200, true, true},
                      SinkCase{301, 203, 50, false, true}, SinkCase{400, 101, 200, false, false},
                      SinkCase{640, 480, 50, true, false}, SinkCase{1000, 333, 200, false, true},
                      SinkCase{333, 1000, 137, false, false}, SinkCase{221, 5, 220, false, true},
                      SinkCase{250, 249, 220, true, true}, SinkCase{900, 20000, 50, false, true},
                      SinkCase{3001, 30, 220, true, false}, SinkCase{301, 203, 50, true, false, true},
                      SinkCase{333, 1000, 137, true, true, true}, SinkCase{301, 203, 50, false, true, false, true},
                      SinkCase{250, 700, 220, false, false, false, true},
                      SinkCase{301, 203, 50, false, false, false, false, true},
                      SinkCase{130, 517, 137, false, true, false, false, true}, SinkCase{40, 30, 200, false, true},
                      SinkCase{30, 40, 137, true, false, true}, SinkCase{41, 29, 220, false, true, false, true},
                      SinkCase{23, 37, 50, false, false, false, false, true}, SinkCase{1, 150, 220, false, true}),
    [](const auto& info) {
      const SinkCase& c = info.param;
      return std::to_string(c.width) + "x" + std::to_string(c.height) + "_at" + std::to_string(c.thumbSize) +
             (c.fourBytes ? "_32bit" : "_24bit") + (c.bottomUp ? "_BottomUp" : "") + (c.alpha ? "_Alpha" : "") +
             (c.bits ? "_Bits" : "") + (c.masked ? "_Masked" : "");
    });

// Rows that do not fit the picture's shape are a reader's fault, caught once by the feed.
TEST(RowFeedChecks, RefusesRowsThatDoNotFitTheShape) {
  RowShape shape;
  shape.width = 5;
  shape.height = 3;
  shape.masked = true;
  const std::vector<std::uint8_t> pixels(15), shortPixels(12), mask(1);
  const auto deliver = [&](std::vector<PictureRow> rows) {
    RowFeed feed(shape);
    for (const PictureRow& row : rows) feed.Deliver(row);
  };
  EXPECT_NO_THROW(deliver({PictureRow{0, pixels, mask, {}}, PictureRow{2, pixels, mask, {}}}));
  EXPECT_THROW(deliver({PictureRow{0, shortPixels, mask, {}}}), std::logic_error);
  EXPECT_THROW(deliver({PictureRow{0, pixels, {}, {}}}), std::logic_error);
  EXPECT_THROW(deliver({PictureRow{0, pixels, mask, mask}}), std::logic_error);
  EXPECT_THROW(deliver({PictureRow{3, pixels, mask, {}}}), std::logic_error);
  EXPECT_THROW(deliver({PictureRow{1, pixels, mask, {}}, PictureRow{1, pixels, mask, {}}}), std::logic_error);
  EXPECT_THROW(
      deliver({PictureRow{0, pixels, mask, {}}, PictureRow{2, pixels, mask, {}}, PictureRow{1, pixels, mask, {}}}),
      std::logic_error);
}

// Every colour and alpha: drawn over black as a converted PNG is, and mixed into white as a
// stretched one is, against the divisions written out.
TEST(AlphaRules, MatchTheDivisionsForEveryColourAndAlpha) {
  int mismatches = 0;
  for (unsigned alpha = 0; alpha < 256; ++alpha) {
    for (unsigned color = 0; color < 256; ++color) {
      mismatches += OverBlack(color, alpha) != (color * alpha * 2 + 255) / 510;
      const std::uint8_t p[4] = {static_cast<std::uint8_t>(color), 0, 0, static_cast<std::uint8_t>(alpha)};
      std::uint8_t q[3] = {255, 255, 255};
      MixOverDestination::Put(p, q);
      mismatches += q[0] != (color * alpha + 255 * (255 - alpha) + 127) / 255;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace velmora::graphics
