/*
 * Checks the shrinking of 24-bit bitmaps and the division arithmetic for means, both against
 * slower models. Noise bitmaps go through ScaleImage, and each resulting byte is compared with a
 * block mean computed in long double from the same source. The multiplying divider is compared
 * with the processor's own division, and the two RoundedMean overloads with each other. The last
 * tests pin what ScaleImage does to its source's format, to a side that rounds to zero and to a
 * width that does not shrink.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "graphics/core/bitmap.h"
#include "graphics/draw/exact_divider.h"
#include "graphics/draw/resample.h"
#include "support/test_support.h"

namespace velmora::graphics {
namespace {

// The standard fixes mt19937's output, so a size and seed give the same picture on every run and a
// failure can be repeated. The allocation leaves the bytes undefined, which is why each row is
// filled in full.
TBitmap Noise24(int width, int height, unsigned seed) {
  TBitmap bitmap;
  bitmap.AllocateUninitialised(width, height, TPixelFormat::pf24bit);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (auto& byte : bitmap.MutableRow(y)) byte = static_cast<std::uint8_t>(random());
  }
  return bitmap;
}

// Block averaging written straight from the rule, one output sample at a time.
std::uint8_t NaiveShrinkSample(const TBitmap& source, double f, int x, int y, int channel) {
  // Under the default rounding mode nearbyintl sends halves to the even neighbour, for block edges
  // as well as for the final mean.
  auto nearest = [](long double v) { return static_cast<int>(std::nearbyintl(v)); };
  const long double lf = f;
  const int x0 = std::min(nearest(x / lf), source.Width() - 1);
  // A block ends just before the next one starts. At factor 200/300, x = 0 covers columns 0 to 1
  // and x = 1 only column 2. The clamp matters at the edge: with 61 rows at 0.37, y = 22 would
  // reach row 61 and is held to 60.
  const int x1 = std::min(nearest((x + 1) / lf) - 1, source.Width() - 1);
  const int y0 = std::min(nearest(y / lf), source.Height() - 1);
  const int y1 = std::min(nearest((y + 1) / lf) - 1, source.Height() - 1);
  long double sum = 0;
  int count = 0;
  for (int sy = y0; sy <= y1; ++sy) {
    for (int sx = x0; sx <= x1; ++sx) {
      sum += source.Row(sy)[static_cast<std::size_t>(sx) * 3 + static_cast<std::size_t>(channel)];
      ++count;
    }
  }
  return static_cast<std::uint8_t>(std::nearbyintl(sum / count));
}

struct ShrinkCase {
  int width, height;
  double factor;
};
class ShrinkAgainstRule : public ::testing::TestWithParam<ShrinkCase> {};

// Covers the 16-bit and the 32-bit column sums (blocks taller than 257 rows) and
// factors that are not a size divided by a side.
TEST_P(ShrinkAgainstRule, EverySampleIsTheRoundedBlockMean) {
  const ShrinkCase c = GetParam();
  TBitmap source = Noise24(c.width, c.height, static_cast<unsigned>(c.width * 31 + c.height));
  TBitmap thumb;
  ScaleImage(source, thumb, c.factor);
  const ScaledSize size = ScaleImageSize(c.width, c.height, c.factor);
  ASSERT_EQ(thumb.Width(), size.width);
  ASSERT_EQ(thumb.Height(), size.height);
  // The block rule holds only while the width shrinks; otherwise rows are copied, as the last test
  // shows.
  ASSERT_LT(size.width, c.width);
  for (int y = 0; y < thumb.Height(); ++y) {
    for (int x = 0; x < thumb.Width(); ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        ASSERT_EQ(thumb.Row(y)[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(channel)],
                  NaiveShrinkSample(source, c.factor, x, y, channel))
            << "pixel " << x << "," << y << " channel " << channel;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, ShrinkAgainstRule,
                         ::testing::Values(ShrinkCase{300, 300, 200.0 / 300}, ShrinkCase{97, 61, 0.37},
                                           ShrinkCase{600, 700, 0.002}, ShrinkCase{1000, 3, 0.05},
                                           ShrinkCase{333, 1000, 0.2}, ShrinkCase{7, 5, 0.9}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, and
                           // to_string puts a decimal point in the factor.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_by_" +
                                  test::CaseName(std::to_string(info.param.factor));
                         });

// The multiplying divider against the hardware's division, where rounding by multiplication
// goes wrong if the multiplier is a bit short: just below and at multiples of the divisors,
// around powers of two, and the largest operands.
TEST(ExactDivider, DividesAsTheHardwareDoes) {
  std::vector<std::uint32_t> divisors;
  for (std::uint32_t d = 1; d <= 3000; ++d) divisors.push_back(d);
  for (int k = 12; k < 32; ++k) {
    const std::uint32_t p = std::uint32_t{1} << k;
    divisors.insert(divisors.end(), {p - 1, p, p + 1});
  }
  divisors.insert(divisors.end(), {UINT32_MAX - 1, UINT32_MAX, 65535u * 255u, 16777215u});
  std::mt19937 random(7);
  for (const std::uint32_t d : divisors) {
    const ExactDivider divider(d);
    // The largest multiple of d that fits and the number below it have different quotients: for d
    // = 10, 4294967290 and 4294967289.
    std::vector<std::uint32_t> sums = {
        0, 1, d - 1, d, UINT32_MAX, UINT32_MAX - 1, UINT32_MAX / d * d, UINT32_MAX / d * d - 1};
    for (std::uint32_t q : {2u, 3u, 255u, 65536u}) {
      // The product is checked in 64 bits, since in 32 it could wrap and pass.
      if (std::uint64_t{q} * d <= UINT32_MAX) sums.insert(sums.end(), {q * d - 1, q * d, q * d + 1});
    }
    for (int i = 0; i < 64; ++i) sums.push_back(static_cast<std::uint32_t>(random()));
    for (const std::uint32_t n : sums) ASSERT_EQ(divider.Divide(n), n / d) << n << " / " << d;
  }
}

// Both ways of rounding a mean agree, halves included, and a half goes to the even neighbour.
TEST(RoundedMean, TheDividerGivesTheSameMeans) {
  // Fixed answers are needed because the loop below only compares the two overloads, which could
  // be wrong alike.
  EXPECT_EQ(RoundedMean(std::uint64_t{5}, std::uint64_t{2}), 2);
  EXPECT_EQ(RoundedMean(std::uint64_t{7}, std::uint64_t{2}), 4);
  EXPECT_EQ(RoundedMean(std::uint32_t{5}, ExactDivider(2)), 2);
  EXPECT_EQ(RoundedMean(std::uint32_t{7}, ExactDivider(2)), 4);
  for (std::uint32_t count = 1; count <= 600; ++count) {
    const ExactDivider divider(count);
    std::vector<std::uint32_t> sums;
    for (std::uint32_t sum = 0; sum <= 255 * count; sum += 1 + count / 7) sums.push_back(sum);
    for (std::uint32_t q = 0; q < 255; ++q) {  // the halves and their neighbours
      // An even count gives an exact half: count 4 and q 1 give 6, a mean of 1.5. An odd count has
      // none, so half and half + 1 lie on either side: 2 and 3 for count 5 and q 0.
      const std::uint32_t half = q * count + count / 2;
      // Subtracting the comparison keeps a half of 0 from wrapping.
      sums.insert(sums.end(), {half - (half > 0), half, half + 1});
    }
    for (const std::uint32_t sum : sums) {
      ASSERT_EQ(RoundedMean(sum, divider), RoundedMean(std::uint64_t{sum}, std::uint64_t{count}))
          << sum << " / " << count;
    }
  }
}

TEST(ScaleImage, TheSourceBecomesTwentyFourBitsInPlaceOfItsOldFormat) {
  TBitmap source;
  source.SetSize(4, 4);  // pfDevice, white
  TBitmap thumb;
  ScaleImage(source, thumb, 0.5);
  EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(thumb.PixelFormat(), TPixelFormat::pf24bit);
  // Byte 5 is the last channel of the last pixel in the 2 x 2 result.
  EXPECT_EQ(thumb.Row(1)[5], 255);
}

TEST(ScaleImage, ASideThatRoundsToZeroLeavesNoPixels) {
  TBitmap source = Noise24(1, 400, 1);
  TBitmap thumb;
  ScaleImage(source, thumb, 0.5);
  EXPECT_EQ(thumb.Width(), 0);
  EXPECT_EQ(thumb.Height(), 200);
  EXPECT_FALSE(thumb.HasPixels());
}

TEST(ScaleImage, AFactorOfOneCopiesAndRepeatsTheLastRow) {
  TBitmap source = Noise24(1, 150, 3);
  TBitmap thumb;
  // 1 x 1.467 rounds to a width of 1 while the height grows to 220, so rows 150 to 219 repeat row
  // 149.
  ScaleImage(source, thumb, 220.0 / 150);
  ASSERT_EQ(thumb.Width(), 1);
  ASSERT_EQ(thumb.Height(), 220);
  for (int y = 0; y < 220; ++y) {
    const int sy = std::min(y, 149);
    for (int channel = 0; channel < 3; ++channel) {
      ASSERT_EQ(thumb.Row(y)[static_cast<std::size_t>(channel)], source.Row(sy)[static_cast<std::size_t>(channel)])
          << y;
    }
  }
}

}  // namespace
}  // namespace velmora::graphics
