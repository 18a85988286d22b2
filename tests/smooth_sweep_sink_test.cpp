// The sweep's smooth sink against one SmoothSink per factor, fed the same rows through one
// RowFeed: every factor's thumbnail byte for byte, whatever the width of the pixels, their
// alpha, the order of the rows, and whether a size shrinks, enlarges, has an empty side or
// has blocks whose sums need more than 32 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "compare/smooth_sweep_sink.h"
#include "graphics/core/bitmap.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/row_feed.h"
#include "graphics/draw/resample.h"
#include "graphics/draw/smooth_sink.h"
#include "thumbnail/thumb_size.h"

namespace velmora::graphics {
namespace {

using compare::SmoothSweepSink;

struct SweepCase {
  const char* name;
  int width, height;
  bool fourBytes;  // pixels of B, G, R and a fourth byte
  bool alpha;      // the fourth byte is alpha
  bool bottomUp;   // rows arrive from the last to the first
  bool bright;     // bytes of 248 to 255: a big block's sum passes 2^32, and so does the prefix
  // The thumbnail sizes FROM, FROM + STEP, ... up to TO (none when FROM is 0), then factors
  // given as they are.
  int fromSize, toSize, step;
  std::vector<double> factors;
};

std::ostream& operator<<(std::ostream& out, const SweepCase& c) { return out << c.name; }

std::vector<double> FactorsOf(const SweepCase& c) {
  std::vector<double> factors;
  for (int size = c.fromSize; c.fromSize > 0 && size <= c.toSize; size += c.step) {
    factors.push_back(thumbnail::SmoothScaleFactor(c.width, c.height, size));
  }
  factors.insert(factors.end(), c.factors.begin(), c.factors.end());
  return factors;
}

// Row y of the test picture, made when it is delivered: random bytes from a generator seeded
// by the row, with every alpha from 0 to 255 and long runs of opaque and clear pixels.
std::vector<std::uint8_t> PictureRowBytes(const RowShape& shape, int y, bool bright) {
  std::vector<std::uint8_t> row(shape.PixelBytes());
  std::uint64_t state =
      0x9E3779B97F4A7C15u * static_cast<std::uint64_t>(y + 1) + static_cast<std::uint64_t>(shape.width);
  for (std::size_t i = 0; i < row.size(); i += 8) {
    state += 0x9E3779B97F4A7C15u;  // splitmix64
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    for (std::size_t k = 0; k < 8 && i + k < row.size(); ++k) row[i + k] = static_cast<std::uint8_t>(z >> (8 * k));
  }
  if (bright) {
    for (std::uint8_t& byte : row) byte |= 0xF8;
  }
  if (shape.alpha) {
    for (int x = 0; x < shape.width; ++x) {
      std::uint8_t& alpha = row[static_cast<std::size_t>(x) * 4 + 3];
      if ((x / 16 + y / 16) % 3 == 0) alpha = (x / 16) % 2 ? 255 : 0;
    }
  }
  return row;
}

void FeedPicture(RowFeed& feed, bool bottomUp, bool bright) {
  const RowShape& shape = feed.Shape();
  for (int i = 0; i < shape.height; ++i) {
    const int y = bottomUp ? shape.height - 1 - i : i;
    if (!feed.Wants(y)) continue;
    const std::vector<std::uint8_t> row = PictureRowBytes(shape, y, bright);
    feed.Deliver(PictureRow{y, row, {}, {}});
  }
}

// Empty when the bitmaps have the same size, format and pixels; otherwise where they differ.
std::string Differs(const TBitmap& got, const TBitmap& expected) {
  if (got.Width() != expected.Width() || got.Height() != expected.Height()) {
    return "size " + std::to_string(got.Width()) + "x" + std::to_string(got.Height()) + " instead of " +
           std::to_string(expected.Width()) + "x" + std::to_string(expected.Height());
  }
  if (got.PixelFormat() != expected.PixelFormat()) return "pixel formats differ";
  if (got.HasPixels() != expected.HasPixels()) return "one has pixels, the other not";
  if (!got.HasPixels()) return "";
  for (int y = 0; y < got.Height(); ++y) {
    const auto a = got.Row(y), b = expected.Row(y);
    const std::size_t bytes = static_cast<std::size_t>(got.Width()) * 3;
    for (std::size_t i = 0; i < bytes; ++i) {
      if (a[i] != b[i]) return "row " + std::to_string(y) + " byte " + std::to_string(i) + " differs";
    }
  }
  return "";
}

class SmoothSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SmoothSweep, GivesEachFactorWhatItsOwnSmoothSinkGives) {
  const SweepCase c = GetParam();
  RowShape shape;
  shape.width = c.width;
  shape.height = c.height;
  shape.bytesPerPixel = c.fourBytes ? 4 : 3;
  shape.alpha = c.alpha;
  const std::vector<double> factors = FactorsOf(c);
  ASSERT_FALSE(factors.empty());

  SmoothSweepSink sweep(shape, factors);
  ASSERT_EQ(sweep.Count(), factors.size());
  std::vector<std::unique_ptr<SmoothSink>> own;
  int lastWanted = -1;
  for (const double factor : factors) {
    own.push_back(std::make_unique<SmoothSink>(shape, factor, TBitmap()));
    lastWanted = std::max(lastWanted, own.back()->LastWantedRow());
  }
  // The rows the sweep reads are those the sinks together read.
  EXPECT_EQ(sweep.LastWantedRow(), lastWanted);
  for (int y = -1; y <= c.height; ++y) EXPECT_EQ(sweep.Wants(y), y >= 0 && y <= lastWanted) << "row " << y;

  RowFeed feed(shape);
  feed.Add(sweep);
  for (auto& sink : own) feed.Add(*sink);
  FeedPicture(feed, c.bottomUp, c.bright);

  for (std::size_t i = 0; i < factors.size(); ++i) {
    const TBitmap expected = own[i]->TakeThumbnail();
    EXPECT_EQ(Differs(sweep.TakeThumbnail(i), expected), "")
        << "factor " << factors[i] << " (" << expected.Width() << "x" << expected.Height() << ")";
  }
}

// 1.0 and above enlarge (a thumbnail width not below the picture's); 1e-3 and the like leave a
// side of 0. Factors just below 1 cut the last block short at the picture's edge (a factor
// that shrinks never makes two blocks share a row). Of 4200 x 4200, 1 / 4150 makes one block
// of 4150 x 4150 pixels, whose sum of bright bytes needs 33 bits, and 1 / 4104 the largest
// block whose sum fits 32; beside them the prefix wraps.
INSTANTIATE_TEST_SUITE_P(
    Pictures, SmoothSweep,
    ::testing::Values(
        SweepCase{"Photo24EverySize", 1024, 768, false, false, false, false, 50, 220, 1, {}},
        SweepCase{"Photo32BottomUpEverySize", 1024, 768, true, false, true, false, 50, 220, 1, {}},
        SweepCase{"Alpha", 301, 203, true, true, false, false, 50, 220, 3, {}},
        SweepCase{"AlphaBottomUp", 257, 129, true, true, true, false, 50, 220, 7, {0.999, 0.5}},
        SweepCase{"OddSizes", 333, 1000, false, false, false, false, 51, 219, 6, {0.7777, 0.0013}},
        SweepCase{"OddSizesBottomUp", 401, 101, false, false, true, false, 50, 220, 1, {}},
        SweepCase{"EnlargingAmongShrinking", 200, 150, false, false, false, false, 50, 220, 10, {1.0, 1.5, 0.99}},
        SweepCase{"EnlargingAmongShrinkingBottomUp", 210, 170, true, false, true, false, 50, 220, 10, {1.0, 2.0}},
        SweepCase{"OnePixelWide", 1, 150, false, false, false, false, 50, 220, 17, {0.001, 0.5, 0.9}},
        SweepCase{"OnePixelWideBottomUp", 1, 150, true, true, true, false, 50, 220, 17, {}},
        SweepCase{"OneRow", 300, 1, false, false, false, false, 50, 220, 5, {0.5, 0.7, 2.0}},
        SweepCase{"OneRowAlpha", 300, 1, true, true, true, false, 50, 220, 5, {0.51}},
        SweepCase{
            "LastBlocksCutShort", 1000, 997, false, false, false, false, 0, 0, 0, {0.9995, 0.9994, 0.9985, 0.998}},
        SweepCase{"LastBlocksCutShortBottomUp", 999, 1003, true, false, true, false, 0, 0, 0, {0.9995, 0.9993, 0.998}},
        SweepCase{"EmptySidesOnly", 640, 480, false, false, false, false, 0, 0, 0, {1e-3, 1e-4}},
        SweepCase{"BlocksPast32Bits", 4200, 4200, false, false, false, true, 50, 220, 85, {1.0 / 4150, 1.0 / 4104}},
        SweepCase{
            "BlocksPast32BitsBottomUp", 4200, 4200, true, false, true, true, 0, 0, 0, {1.0 / 4150, 1.0 / 4104, 0.001}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture over the pixel budget fails as its first size's SmoothSink fails, before any row.
TEST(SmoothSweepBudget, FailsAsTheSmoothSinkFails) {
  RowShape shape;
  shape.width = 20000;
  shape.height = 20000;
  const double factors[] = {0.01, 0.005};
  std::string expected;
  try {
    SmoothSink sink(shape, factors[0], TBitmap());
  } catch (const PictureError& e) {
    expected = e.what();
  }
  ASSERT_NE(expected, "");
  try {
    SmoothSweepSink sweep(shape, factors);
    ADD_FAILURE() << "no failure";
  } catch (const PictureError& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
}

}  // namespace
}  // namespace velmora::graphics
