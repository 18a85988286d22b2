// The colours of the difference pane and of its legend.
#pragma once

#include <array>
#include <cstdint>

#include "compare/difference_map.h"
#include "compare/rgb_image.h"

namespace velmora::compare {

// R, G, B for a difference of 0 to 255. 0 is black; above it the colour climbs a dark
// purple, red, orange, pale yellow ramp whose lightness (CIE L*) rises strictly with the
// difference, so the pane reads the same in grey. The position on the ramp is
// sqrt(difference / 255): thumbnails mostly differ by a few levels, and a difference of
// 1 is already visible while 64 sits in the middle and 255 at the top.
std::array<std::uint8_t, 3> HeatColor(std::uint8_t difference);

// The colour of a difference that is not above the threshold: HeatColor at a quarter of
// its level, darker than the colour of any larger difference.
std::array<std::uint8_t, 3> DimmedHeatColor(std::uint8_t difference);

// The map painted with HeatColor, one pixel per map pixel; the pixels whose difference is
// not above dimAtOrBelow get DimmedHeatColor (none for -1).
RgbImage PaintHeatMap(const DifferenceMap& map, int dimAtOrBelow = -1);

}  // namespace velmora::compare
