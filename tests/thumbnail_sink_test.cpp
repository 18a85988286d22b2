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
#include "thumbnail/thumb_size.h"

namespace velmora::graphics {
namespace {

struct SinkCase {
  int width, height, thumbSize;
  bool fourBytes;   // pixels of B, G, R and an unused byte
  bool bottomUp;    // rows arrive from the last to the first
};

std::ostream& operator<<(std::ostream& out, const SinkCase& c) {
  return out << c.width << "x" << c.height << "@" << c.thumbSize << (c.fourBytes ? "/32" : "/24")
             << (c.bottomUp ? "/up" : "/down");
}

TBitmap RandomPicture(int width, int height, bool fourBytes, unsigned seed) {
  TBitmap picture;
  picture.AllocateUninitialised(width, height, fourBytes ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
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
  const TBitmap picture = RandomPicture(c.width, c.height, c.fourBytes, static_cast<unsigned>(c.width * 7919 + c.height));
  const double factor = thumbnail::SmoothScaleFactor(c.width, c.height, c.thumbSize);
  const ScaledSize stretchedSize = thumbnail::StretchedThumbSize(c.width, c.height, c.thumbSize);
  ASSERT_LT(ScaleImageSize(c.width, c.height, factor).width, c.width) << "the case must shrink";

  TBitmap source = picture;
  TBitmap smooth;
  ScaleImage(source, smooth, factor);
  TBitmap stretched;
  stretched.SetSize(stretchedSize.width, stretchedSize.height);
  StretchColorOnColor(picture, stretched, TRect{0, 0, stretched.Width(), stretched.Height()});

  ThumbnailSink sink(c.width, c.height, factor, stretchedSize);
  int rowsGiven = 0;
  for (int i = 0; i < c.height; ++i) {
    const int y = c.bottomUp ? c.height - 1 - i : i;
    if (!sink.Wants(y)) continue;
    EXPECT_LE(y, sink.LastWantedRow());
    sink.AddRow(y, picture.Row(y).data(), c.fourBytes ? 4 : 3);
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
                                           SinkCase{3001, 30, 220, true, false}));

}  // namespace
}  // namespace velmora::graphics
