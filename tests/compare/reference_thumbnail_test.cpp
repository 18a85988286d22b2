#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "compare/messages.h"
#include "support/reference_thumbnail.h"

namespace velmora::compare {
namespace {

using test::Backdrop;
using test::MakeReferenceThumbnail;
using test::ResampleReference;

using Rgba = std::array<std::uint8_t, 4>;
using Rgb = std::array<std::uint8_t, 3>;

RgbaImage Flat(int width, int height, Rgba color) {
  RgbaImage image = MakeRgbaImage(width, height);
  for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = color[i % 4];
  return image;
}

// Varied opaque or translucent content: every pixel and channel differs from its neighbours.
RgbaImage Busy(int width, int height, bool opaque) {
  RgbaImage image = MakeRgbaImage(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.Row(y)[static_cast<std::size_t>(x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
      p[1] = static_cast<std::uint8_t>(x * y + 3 * y);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 29);
      p[3] = opaque ? 255 : static_cast<std::uint8_t>(x * 53 + y * 97);
    }
  }
  return image;
}

RgbaImage FromPixels(int width, int height, std::initializer_list<Rgba> pixels) {
  RgbaImage image = MakeRgbaImage(width, height);
  std::size_t i = 0;
  for (const Rgba& p : pixels) {
    for (std::uint8_t v : p) image.rgba.at(i++) = v;
  }
  return image;
}

// Every pixel of the thumbnail within tolerance of one colour.
::testing::AssertionResult AllNear(const RgbImage& image, Rgb expected, int tolerance) {
  for (std::size_t i = 0; i < image.rgb.size(); ++i) {
    if (std::abs(int{image.rgb[i]} - int{expected[i % 3]}) > tolerance) {
      return ::testing::AssertionFailure() << "pixel " << i / 3 << " channel " << i % 3 << " is " << int{image.rgb[i]}
                                           << ", expected " << int{expected[i % 3]} << " +-" << tolerance;
    }
  }
  return ::testing::AssertionSuccess();
}

struct SizeCase {
  int sourceWidth, sourceHeight, width, height;
};

class ReferenceSizes : public ::testing::TestWithParam<SizeCase> {};

// The filter's weights sum to one, so a flat colour comes back as itself, up to the
// rounding of the trip through linear light; for an opaque source the backdrop is
// irrelevant, and a fully transparent one leaves only the backdrop.
TEST_P(ReferenceSizes, FlatOpaqueAndTransparentSources) {
  const SizeCase c = GetParam();
  const Rgb color{201, 64, 17};
  const RgbaImage flat = Flat(c.sourceWidth, c.sourceHeight, {color[0], color[1], color[2], 255});
  for (Backdrop backdrop : {Backdrop::Black, Backdrop::White}) {
    const RgbImage thumb = MakeReferenceThumbnail(flat, c.width, c.height, backdrop);
    ASSERT_EQ(thumb.width, c.width);
    ASSERT_EQ(thumb.height, c.height);
    ASSERT_EQ(thumb.rgb.size(), static_cast<std::size_t>(c.width) * c.height * 3);
    EXPECT_TRUE(AllNear(thumb, color, 1));
  }

  const RgbaImage busy = Busy(c.sourceWidth, c.sourceHeight, true);
  EXPECT_EQ(MakeReferenceThumbnail(busy, c.width, c.height, Backdrop::Black).rgb,
            MakeReferenceThumbnail(busy, c.width, c.height, Backdrop::White).rgb);

  RgbaImage clear = Busy(c.sourceWidth, c.sourceHeight, true);
  for (std::size_t i = 3; i < clear.rgba.size(); i += 4) clear.rgba[i] = 0;
  EXPECT_TRUE(AllNear(MakeReferenceThumbnail(clear, c.width, c.height, Backdrop::Black), {0, 0, 0}, 0));
  EXPECT_TRUE(AllNear(MakeReferenceThumbnail(clear, c.width, c.height, Backdrop::White), {255, 255, 255}, 0));
}

INSTANTIATE_TEST_SUITE_P(ShrinkAndEnlarge, ReferenceSizes,
                         ::testing::Values(SizeCase{64, 48, 16, 12},   // whole factor
                                           SizeCase{97, 61, 50, 31},   // fractional factor
                                           SizeCase{1000, 3, 220, 1},  // to a single row
                                           SizeCase{3, 2, 20, 13},     // enlargement
                                           SizeCase{1, 1, 7, 5},       // from one pixel
                                           SizeCase{40, 40, 40, 40}),  // same size
                         [](const auto& info) {
                           const SizeCase& c = info.param;
                           return std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) + "_to_" +
                                  std::to_string(c.width) + "x" + std::to_string(c.height);
                         });

// A translucent flat colour composites by the thumbnails' rule: colour * 128 / 255 over
// black, plus 255 * 127 / 255 onto white, rounded to nearest.
TEST(ReferenceThumbnail, HalfTransparentFlatColourCompositesLikeTheThumbnails) {
  const RgbaImage source = Flat(30, 20, {200, 100, 50, 128});
  EXPECT_TRUE(AllNear(MakeReferenceThumbnail(source, 12, 8, Backdrop::Black), {100, 50, 25}, 1));
  EXPECT_TRUE(AllNear(MakeReferenceThumbnail(source, 12, 8, Backdrop::White), {227, 177, 152}, 1));
}

// Black and white averaged in linear light are 0.5, which is 188 in sRGB; averaging the
// encoded bytes would give 128.
TEST(ReferenceThumbnail, ShrinksInLinearLight) {
  const RgbaImage source = FromPixels(2, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}});
  EXPECT_TRUE(AllNear(MakeReferenceThumbnail(source, 1, 1, Backdrop::Black), {188, 188, 188}, 1));
}

// An opaque red pixel beside a transparent green one: the green lends no colour (it is
// weighted by its alpha of 0), so the result is red at half coverage. Filtering the
// straight colours would mix in green and darken the red.
TEST(ReferenceThumbnail, TransparentPixelsLendNoColour) {
  const RgbaImage source = FromPixels(2, 1, {{255, 0, 0, 255}, {0, 255, 0, 0}});
  const RgbaImage resampled = ResampleReference(source, 1, 1);
  EXPECT_EQ(resampled.rgba[0], 255);
  EXPECT_EQ(resampled.rgba[1], 0);
  EXPECT_EQ(resampled.rgba[2], 0);
  EXPECT_NEAR(resampled.rgba[3], 128, 1);
  EXPECT_TRUE(AllNear(MakeReferenceThumbnail(source, 1, 1, Backdrop::Black), {128, 0, 0}, 1));
  EXPECT_TRUE(AllNear(MakeReferenceThumbnail(source, 1, 1, Backdrop::White), {255, 127, 127}, 1));
}

struct BadCall {
  const char* name;
  RgbaImage source;
  int width, height;
  const char* message;
};

RgbaImage WithBytes(int width, int height, std::size_t bytes) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(bytes, 0);
  return image;
}

class ReferenceRefuses : public ::testing::TestWithParam<BadCall> {};

TEST_P(ReferenceRefuses, WithItsMessage) {
  const BadCall& c = GetParam();
  try {
    MakeReferenceThumbnail(c.source, c.width, c.height, Backdrop::Black);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceRefuses,
    ::testing::Values(BadCall{"ZeroWidth", Flat(4, 4, {}), 0, 3, msg::kBadThumbnailSize},
                      BadCall{"ZeroHeight", Flat(4, 4, {}), 3, 0, msg::kBadThumbnailSize},
                      BadCall{"NegativeWidth", Flat(4, 4, {}), -5, 3, msg::kBadThumbnailSize},
                      BadCall{"WiderThanTheCap", Flat(4, 4, {}), kMaxReferenceSide + 1, 1, msg::kBadThumbnailSize},
                      BadCall{"HugeBothWays", Flat(4, 4, {}), INT_MAX, INT_MAX, msg::kBadThumbnailSize},
                      BadCall{"EmptySource", MakeRgbaImage(0, 0), 3, 3, msg::kEmptyImage},
                      BadCall{"SourceZeroHeight", MakeRgbaImage(5, 0), 3, 3, msg::kEmptyImage},
                      BadCall{"SourceDataShort", WithBytes(4, 4, 63), 3, 3, msg::kBadImageData},
                      BadCall{"SourceNegativeSize", WithBytes(-4, 4, 0), 3, 3, msg::kBadImageSize}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::compare
