// How each thumbnail method flattens a transparent source, so that its reference can be
// flattened the same way after filtering and the figures measure the resampling alone.
#pragma once

#include <cstdint>
#include <string>

#include "compare/rgb_image.h"
#include "thumbnail/flattening.h"

namespace velmora::compare {

// The rules are the thumbnail methods' own (thumbnail/flattening.h); the references follow them.
using thumbnail::Flattening;
using thumbnail::FlattenRule;
using thumbnail::kMaskOntoWhite;
using thumbnail::kOntoWhite;
using thumbnail::kOverBlack;
using thumbnail::kOwnColor;
using thumbnail::MethodFlattenings;

// The picture as a viewer shows it (FlattenRule::OnPage) on the page colour.
inline constexpr Flattening OnPage(std::array<std::uint8_t, 3> page) { return {FlattenRule::OnPage, page}; }

// A colour byte mixed over another by alpha, as the thumbnails and a viewer mix them:
// (colour * alpha + under * (255 - alpha)) / 255, rounded to nearest.
inline std::uint8_t MixOver(unsigned color, unsigned alpha, unsigned under) {
  return static_cast<std::uint8_t>((color * alpha + under * (255 - alpha) + 127) / 255);
}

// A MaskOntoWhite reference pixel counts as covered from this filtered alpha up: half the
// pixel, where the edge of the source's opaque part falls.
inline constexpr std::uint8_t kMaskCoverage = 128;

// The resampled reference (straight alpha) flattened by the rule. OverColor mixes each
// sRGB-encoded byte as the thumbnails do: (colour * alpha + under * (255 - alpha)) / 255,
// rounded to nearest. OwnColor drops the alpha.
RgbImage Flatten(const RgbaView& resampled, const Flattening& flattening);

// The words the window and the tool use for the backdrop: "flattened over black", "flattened
// onto white", "flattened over the background colour #RRGGBB", "flattened through its mask
// onto white", "its transparent colour kept as it is".
std::string DescribeFlattening(const Flattening& flattening);

}  // namespace velmora::compare
