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
