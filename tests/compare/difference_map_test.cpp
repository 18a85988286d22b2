/*
 * Small RGB pictures are built from one flat colour plus a few hand-set pixels, so the expected
 * difference of each pixel can be worked out on paper. The pairs go through DifferenceMap, and the
 * tests read back its size, single pixels, the maximum and the share above a threshold. A pixel's
 * difference is its largest absolute channel difference, and swapping the pictures must not change
 * it. The last two tests cover an empty common area and a byte count that contradicts the stated
 * size.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "compare/difference_map.h"
#include "compare/messages.h"

namespace velmora::compare {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// The bytes lie as R, G, B with no padding between rows, so i % 3 names the channel throughout the
// buffer. A 0 x 0 picture has no bytes and skips the loop.
RgbImage Flat(int width, int height, Rgb color) {
  RgbImage image = MakeRgbImage(width, height);
  for (std::size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = color[i % 3];
  return image;
}

// Overwrites one pixel in place; x and y must lie inside the image.
void Set(RgbImage& image, int x, int y, Rgb color) {
  for (std::size_t c = 0; c < 3; ++c) image.Row(y)[static_cast<std::size_t>(x) * 3 + c] = color[c];
}

// A 5 x 4 and a 4 x 5 thumbnail share the top-left 4 x 4; what lies outside it (a
// column of a, a row of b, both wildly different) is not compared.
TEST(DifferenceMap, CoversTheCommonTopLeftArea) {
  RgbImage a = Flat(5, 4, {10, 20, 30});
  RgbImage b = Flat(4, 5, {10, 20, 30});
  // These pixels differ from the flat colour by up to 245 (255 - 10), so comparing any of them
  // would push Max() far past the expected 10.
  for (int y = 0; y < 4; ++y) Set(a, 4, y, {255, 255, 255});
  for (int x = 0; x < 4; ++x) Set(b, x, 4, {255, 255, 255});
  // Channel differences 0, 5 and 8 give 8, not their sum 13; the next pixel differs in red alone,
  // by 10, which makes it the maximum.
  Set(b, 1, 2, {10, 25, 22});
  Set(b, 3, 3, {0, 20, 30});

  const DifferenceMap map(a, b);
  ASSERT_EQ(map.Width(), 4);
  ASSERT_EQ(map.Height(), 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const int expected = (x == 1 && y == 2) ? 8 : (x == 3 && y == 3) ? 10 : 0;
      EXPECT_EQ(map.At(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(map.Max(), 10);
  EXPECT_EQ(DifferenceMap(b, a).Max(), 10);
}

struct PixelCase {
  Rgb a, b;
  int expected;
};
// Joins the channels with underscores because GoogleTest parameter names take only letters, digits
// and underscores: {10, 200, 30} becomes 10_200_30.
std::string PixelName(const Rgb& pixel) {
  return std::to_string(pixel[0]) + "_" + std::to_string(pixel[1]) + "_" + std::to_string(pixel[2]);
}
class LargestChannel : public ::testing::TestWithParam<PixelCase> {};

// One-pixel pictures isolate the per-pixel rule. Both argument orders are tried, so a channel that
// falls from a to b must count as much as one that rises.
TEST_P(LargestChannel, IsThePixelsDifference) {
  const PixelCase& c = GetParam();
  const DifferenceMap map(Flat(1, 1, c.a), Flat(1, 1, c.b));
  EXPECT_EQ(map.At(0, 0), c.expected);
  EXPECT_EQ(DifferenceMap(Flat(1, 1, c.b), Flat(1, 1, c.a)).At(0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Channels, LargestChannel,
                         ::testing::Values(PixelCase{{255, 0, 0}, {0, 0, 0}, 255},       // red, full range
                                           PixelCase{{10, 200, 30}, {12, 190, 31}, 10},  // green, b below a
                                           PixelCase{{5, 5, 5}, {5, 5, 9}, 4},           // blue
                                           PixelCase{{7, 7, 7}, {7, 7, 7}, 0}),
                         [](const auto& info) { return PixelName(info.param.a) + "_and_" + PixelName(info.param.b); });

struct ShareCase {
  int threshold;
  double share;
};
class ShareAbove : public ::testing::TestWithParam<ShareCase> {};

// Six pixels whose differences are 0, 1, 5, 5, 10 and 255.
TEST_P(ShareAbove, CountsDifferencesStrictlyAboveTheThreshold) {
  // Blue starts at 0 so that the last pixel can reach the full difference of 255, while red and
  // green at 100 leave room to go both up and down.
  const RgbImage a = Flat(6, 1, {100, 100, 0});
  RgbImage b = a;
  Set(b, 1, 0, {101, 100, 0});
  Set(b, 2, 0, {95, 100, 0});
  Set(b, 3, 0, {100, 105, 0});
  Set(b, 4, 0, {110, 100, 0});
  Set(b, 5, 0, {100, 100, 255});
  const DifferenceMap map(a, b);
  EXPECT_EQ(map.Max(), 255);
  EXPECT_DOUBLE_EQ(map.ShareAbove(GetParam().threshold), GetParam().share);
}

// Thresholds sit on and beside the differences to pin the strict comparison: above 4 the two fives
// count (4 of 6), above 5 they drop out and only 10 and 255 remain (2 of 6). A negative threshold
// counts even equal pixels.
INSTANTIATE_TEST_SUITE_P(Thresholds, ShareAbove,
                         ::testing::Values(ShareCase{INT_MIN, 1.0}, ShareCase{-1, 1.0}, ShareCase{0, 5.0 / 6},
                                           ShareCase{4, 4.0 / 6}, ShareCase{5, 2.0 / 6}, ShareCase{9, 2.0 / 6},
                                           ShareCase{10, 1.0 / 6}, ShareCase{254, 1.0 / 6}, ShareCase{255, 0.0},
                                           ShareCase{INT_MAX, 0.0}),
                         [](const auto& info) {
                           // A minus sign is not allowed in a test name, so -1 becomes
                           // AboveMinus1. INT_MIN is handled before the negation because -INT_MIN
                           // overflows int.
                           const int t = info.param.threshold;
                           return "Above" + (t == INT_MIN   ? std::string("IntMin")
                                             : t == INT_MAX ? std::string("IntMax")
                                             : t < 0        ? "Minus" + std::to_string(-t)
                                                            : std::to_string(t));
                         });

TEST(DifferenceMap, EmptyCommonAreaHasNoPixelsAndNoShare) {
  const DifferenceMap map(MakeRgbImage(0, 0), Flat(3, 3, {1, 2, 3}));
  EXPECT_EQ(map.Width(), 0);
  EXPECT_EQ(map.Max(), 0);
  // A threshold of -1 would count every pixel, but here there are none; the share must be 0 and
  // not the NaN of 0 / 0.
  EXPECT_EQ(map.ShareAbove(-1), 0.0);
}

TEST(DifferenceMap, RefusesDataThatDoesNotMatchTheSize) {
  RgbImage shortData = Flat(3, 3, {1, 2, 3});
  // Leaves 26 bytes where 3 x 3 pixels need 27, while width and height still agree with the other
  // picture.
  shortData.rgb.pop_back();
  try {
    DifferenceMap(Flat(3, 3, {}), shortData);
    // Reached only if the constructor accepts the short data; without it the test would pass when
    // nothing is thrown.
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), msg::kBadImageData);
  }
}

}  // namespace
}  // namespace velmora::compare
