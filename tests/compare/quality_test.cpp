/*
 * Checks Psnr, Ssim and SsimAgainstOne on generated picture pairs. Each row of kQualityTable names
 * a recipe, a change and the expected figures; the test rebuilds the pair from it and compares.
 * Further tests need no table: they sweep small sizes for range, hold the paired SSIM to the
 * single one, and match the refusal messages for unusable input.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "compare/messages.h"
#include "compare/quality.h"
#include "quality_fixtures.h"
#include "quality_table.h"

namespace velmora::compare::testing {
namespace {

class AgainstScikitImage : public ::testing::TestWithParam<QualityCase> {};

// The figures of make_quality_table.py: scikit-image's for pictures of 11 x 11 and more,
// its scipy rendering of the truncated-window rule below that.
TEST_P(AgainstScikitImage, PsnrAndSsimMatchTheOracle) {
  const QualityCase& c = GetParam();
  const RgbImage a = MakePicture(c.picture, c.width, c.height);
  const RgbImage b = ApplyChange(a, c.change, c.amount, c.seed);

  const double psnr = Psnr(a, b);
  // An infinite expected figure needs an exact comparison: a tolerance scaled from it would be
  // infinite too and let a finite result pass.
  if (std::isinf(c.psnr)) {
    EXPECT_EQ(psnr, kInfinity);
  } else {
    // The tolerance is relative, about 3e-8 dB at 30 dB. SSIM below gets an absolute one, as its
    // figures can lie near zero or under it.
    EXPECT_NEAR(psnr, c.psnr, 1e-9 * c.psnr);
  }
  const double ssim = Ssim(a, b);
  EXPECT_NEAR(ssim, c.ssim, 1e-9);
  EXPECT_NEAR(Ssim(b, a), ssim, 1e-12) << "SSIM is symmetric";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AgainstScikitImage, ::testing::ValuesIn(kQualityTable),
                         [](const auto& info) { return std::string(info.param.name); });

// Every size below the window, both ways round, with a change that leaves structure,
// one that inverts it and one that flattens it: finite and within [-1, 1].
TEST(SsimOnSmallPictures, StaysFiniteAndWithinRange) {
  // Running to 12 also takes in the 11-pixel window itself and one size past it, so the change
  // from truncated to whole windows is crossed in both directions.
  for (int width = 1; width <= 12; ++width) {
    for (int height = 1; height <= 12; ++height) {
      const RgbImage a = MakePicture(Picture::Texture, width, height);
      for (const RgbImage& b : {ApplyChange(a, Change::Noise, 60, 17u), ApplyChange(a, Change::Invert, 0, 0),
                                MakePicture(Picture::Flat, width, height)}) {
        const double ssim = Ssim(a, b);
        ASSERT_TRUE(std::isfinite(ssim)) << width << "x" << height;
        ASSERT_GE(ssim, -1.0) << width << "x" << height;
        ASSERT_LE(ssim, 1.0) << width << "x" << height;
      }
      // A picture against itself must give exactly 1, with no tolerance for rounding.
      ASSERT_EQ(Ssim(a, a), 1.0) << width << "x" << height;
    }
  }
}

// Two thumbnails against one reference give each the figure it gets alone, to the bit: the
// oracle's cases, sizes about the window's, and a picture held against itself.
TEST(SsimAgainstOne, GivesEachPictureItsOwnFigure) {
  for (const QualityCase& c : kQualityTable) {
    const RgbImage reference = MakePicture(c.picture, c.width, c.height);
    const RgbImage first = ApplyChange(reference, c.change, c.amount, c.seed);
    // The seed is moved by one so that a table case that is itself noise does not start from the
    // same state as this second picture.
    const RgbImage second = ApplyChange(reference, Change::Noise, 40, c.seed + 1);
    // The reference comes last, and the results keep the order of the first two arguments.
    const std::array<double, 2> both = SsimAgainstOne(first, second, reference);
    ASSERT_EQ(both[0], Ssim(first, reference)) << c.name;
    ASSERT_EQ(both[1], Ssim(second, reference)) << c.name;
  }
  // Covers exactly one window (11 x 11), a side just too short for it in either direction, and
  // larger thumbnail-like sizes.
  for (const auto& [width, height] : {std::pair{11, 11}, std::pair{10, 40}, std::pair{40, 10}, std::pair{13, 12},
                                      std::pair{220, 165}, std::pair{201, 150}}) {
    const RgbImage reference = MakePicture(Picture::Texture, width, height);
    const RgbImage noisy = ApplyChange(reference, Change::Noise, 60, 5u);
    const std::array<double, 2> both = SsimAgainstOne(noisy, reference, reference);
    EXPECT_EQ(both[0], Ssim(noisy, reference)) << width << "x" << height;
    EXPECT_EQ(both[1], 1.0) << width << "x" << height;
  }
  // Only the second picture is off by a column, so checking just the first against the reference
  // would not be enough.
  EXPECT_THROW(SsimAgainstOne(MakeRgbImage(4, 4), MakeRgbImage(5, 4), MakeRgbImage(4, 4)), std::invalid_argument);
}

struct BadPair {
  const char* name;
  RgbImage a, b;
  const char* message;
};

// Sets the size and the byte count independently, which allows the contradictory images the cases
// below need.
RgbImage WithBytes(int width, int height, std::size_t bytes) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.assign(bytes, 0);
  return image;
}

class QualityPreconditions : public ::testing::TestWithParam<BadPair> {};

TEST_P(QualityPreconditions, BothFiguresRefuse) {
  const BadPair& c = GetParam();
  // Both functions share one signature, so a single loop holds them to the same exception type and
  // message.
  for (auto figure : {&Psnr, &Ssim}) {
    try {
      figure(c.a, c.b);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Each pair breaks one rule. A 4 x 4 picture needs 48 bytes, so 47 and 49 miss by one each way.
// With -4 x -4 the product is 48 again and the data seems to fit, so only a check of the sign can
// refuse it. The empty pair has equal sizes, which rules out the mismatch message.
INSTANTIATE_TEST_SUITE_P(
    Cases, QualityPreconditions,
    ::testing::Values(BadPair{"WiderByOne", MakeRgbImage(5, 4), MakeRgbImage(4, 4), msg::kSizeMismatch},
                      BadPair{"TallerByOne", MakeRgbImage(4, 4), MakeRgbImage(4, 5), msg::kSizeMismatch},
                      BadPair{"Empty", MakeRgbImage(0, 3), MakeRgbImage(0, 3), msg::kEmptyImage},
                      BadPair{"ShortData", WithBytes(4, 4, 47), MakeRgbImage(4, 4), msg::kBadImageData},
                      BadPair{"LongData", MakeRgbImage(4, 4), WithBytes(4, 4, 49), msg::kBadImageData},
                      BadPair{"NegativeWidth", WithBytes(-4, -4, 48), WithBytes(-4, -4, 48), msg::kBadImageSize}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::compare::testing
