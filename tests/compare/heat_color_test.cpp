#include <gtest/gtest.h>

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
}

}  // namespace
}  // namespace velmora::compare
