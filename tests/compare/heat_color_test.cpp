#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "compare/heat_color.h"

namespace velmora::compare {
namespace {

// CIE L* of an sRGB colour (D65), 0 for black and 100 for white.
double Lightness(const std::array<std::uint8_t, 3>& rgb) {
  auto linear = [](std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double y = 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
  return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : 24389.0 / 27 * y;
}

TEST(HeatColor, StartsBlackAndGetsLighterWithEveryLevel) {
  EXPECT_EQ(HeatColor(0), (std::array<std::uint8_t, 3>{0, 0, 0}));
  double previous = Lightness(HeatColor(0));
  for (int d = 1; d <= 255; ++d) {
    const double lightness = Lightness(HeatColor(static_cast<std::uint8_t>(d)));
    ASSERT_GT(lightness, previous) << "difference " << d;
    previous = lightness;
  }
  EXPECT_GT(previous, 95.0) << "the top of the ramp is near white";
}

// A difference of one level must show on the pane, not drown in black.
TEST(HeatColor, OneLevelIsVisible) { EXPECT_GT(Lightness(HeatColor(1)), 3.0); }

// At any threshold, every pixel above it is lighter than every dimmed one, so the pixels
// that pass the threshold stand out whatever their differences.
TEST(DimmedHeatColor, IsDarkerThanTheColourOfAnyLargerDifference) {
  for (int threshold = 0; threshold < 255; ++threshold) {
    double dimmedMax = 0;
    for (int d = 0; d <= threshold; ++d)
      dimmedMax = std::max(dimmedMax, Lightness(DimmedHeatColor(static_cast<std::uint8_t>(d))));
    ASSERT_LT(dimmedMax, Lightness(HeatColor(static_cast<std::uint8_t>(threshold + 1)))) << "threshold " << threshold;
  }
  EXPECT_LT(Lightness(DimmedHeatColor(255)), 0.5 * Lightness(HeatColor(255)));  // plainly dimmed, not a shade
}

TEST(PaintHeatMap, PaintsEachMapPixelWithItsColour) {
  RgbImage a = MakeRgbImage(3, 2);
  RgbImage b = MakeRgbImage(4, 2);
  a.rgb = {0, 0, 0, 10, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 1, 0, 0, 255};
  const DifferenceMap map(a, b);
  const RgbImage painted = PaintHeatMap(map);
  ASSERT_EQ(painted.width, 3);
  ASSERT_EQ(painted.height, 2);
  const std::uint8_t expected[] = {0, 10, 200, 0, 1, 255};
  for (int i = 0; i < 6; ++i) {
    const auto color = HeatColor(expected[i]);
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(painted.rgb[static_cast<std::size_t>(i) * 3 + c], color[c]);
  }
  // Above 10: only 200 and 255 keep their colour.
  const RgbImage marked = PaintHeatMap(map, 10);
  for (int i = 0; i < 6; ++i) {
    const auto color = expected[i] > 10 ? HeatColor(expected[i]) : DimmedHeatColor(expected[i]);
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(marked.rgb[static_cast<std::size_t>(i) * 3 + c], color[c]) << i;
  }
}

}  // namespace
}  // namespace velmora::compare
