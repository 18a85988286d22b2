/*
 * Maps difference bytes to colours and paints a whole difference map with them. HeatColor finds a
 * place between two stops of the ramp, DimmedHeatColor scales its result down, and PaintHeatMap
 * puts both into a table of 256 colours that it then looks up for each pixel.
 */
#include "compare/heat_color.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velmora::compare {

namespace {

// Evenly spaced stops, black first; between stops the colour is interpolated linearly
// on the encoded bytes. The stops follow a perceptually uniform "fire" ramp.
constexpr std::array<std::array<double, 3>, 9> kStops = {{
    {0, 0, 0},
    {31, 12, 72},
    {85, 15, 109},
    {136, 34, 106},
    {186, 54, 85},
    {227, 89, 51},
    {249, 140, 10},
    {249, 201, 50},
    {252, 255, 164},
}};

}  // namespace

std::array<std::uint8_t, 3> HeatColor(std::uint8_t difference) {
  constexpr std::size_t kLastSpan = kStops.size() - 2;
  const double t = std::sqrt(difference / 255.0) * double(kStops.size() - 1);
  // A difference of 255 gives t = 8, the last stop, which has no successor. Holding i at 7 makes f
  // 1, so the colour is still the last stop and kStops[i + 1] stays in range.
  const std::size_t i = std::min(static_cast<std::size_t>(t), kLastSpan);
  const double f = t - double(i);
  std::array<std::uint8_t, 3> color{};
  for (std::size_t c = 0; c < 3; ++c) {
    const double v = kStops[i][c] + (kStops[i + 1][c] - kStops[i][c]) * f;
    color[c] = static_cast<std::uint8_t>(v + 0.5);
  }
  return color;
}

std::array<std::uint8_t, 3> DimmedHeatColor(std::uint8_t difference) {
  std::array<std::uint8_t, 3> color = HeatColor(difference);
  // Adding 2 rounds the quarter to nearest: 252 becomes 63, and 1 becomes 0.
  for (std::uint8_t& c : color) c = static_cast<std::uint8_t>((c + 2) / 4);
  return color;
}

RgbImage PaintHeatMap(const DifferenceMap& map, int dimAtOrBelow) {
  RgbImage image = MakeRgbImage(map.Width(), map.Height());
  // Each colour once, not once a pixel.
  std::array<std::array<std::uint8_t, 3>, 256> colors{};
  // The counter is an int because a byte would wrap from 255 to 0 and the loop would not end.
  for (int d = 0; d < 256; ++d) {
    const auto difference = static_cast<std::uint8_t>(d);
    colors[difference] = d <= dimAtOrBelow ? DimmedHeatColor(difference) : HeatColor(difference);
  }
  for (int y = 0; y < map.Height(); ++y) {
    const auto in = map.Row(y);
    const auto out = image.Row(y);
    for (std::size_t x = 0; x < in.size(); ++x) {
      const auto& color = colors[in[x]];
      out[x * 3 + 0] = color[0];
      out[x * 3 + 1] = color[1];
      out[x * 3 + 2] = color[2];
    }
  }
  return image;
}

}  // namespace velmora::compare
