// What the figures of a picture are worked out against, beyond the reference itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velmora::compare {

using PageColor = std::array<std::uint8_t, 3>;  // R, G, B

inline constexpr PageColor kWhitePage{255, 255, 255};

struct FigureSettings {
  // The colour a viewer shows a transparent picture on: its thumbnails are also held against
  // the picture composited on it.
  PageColor page = kWhitePage;
  // Whether the further references (Lanczos3 and an area average) are made, to say whether a
  // verdict holds whatever careful reference is chosen.
  bool furtherReferences = true;
};

// "white", "black", or "#RRGGBB": how the figures name the page.
std::string DescribePage(const PageColor& page);

}  // namespace velmora::compare
