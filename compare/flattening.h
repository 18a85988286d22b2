// How each thumbnail method flattens a transparent source, so that its reference can be
// flattened the same way after filtering and the figures measure the resampling alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "compare/rgb_image.h"
#include "graphics/core/graphic.h"

namespace velmora::compare {

enum class FlattenRule {
  // The alpha is ignored: an opaque source, or the smooth thumbnail of a PNG with one
  // transparent colour, whose pixels of that colour keep their own colour.
  OwnColor,
  // Each colour mixed over a plain colour by its alpha: black (the smooth thumbnail of a PNG
  // with alpha), white (the stretched one), a GIF's background colour (its smooth thumbnail).
  OverColor,
  // Drawn through a mask onto white, as the stretched thumbnail draws a PNG with one
  // transparent colour or a GIF: a pixel is either the colour of the opaque source under it,
  // at full strength, or left white.
  MaskOntoWhite,
  // The picture as a viewer shows it: each pixel composited on the page colour by its alpha
  // (mixed as the bytes are, as a viewer mixes them) before filtering, and then resampled as
  // an opaque picture.
  OnPage,
};

struct Flattening {
  FlattenRule rule = FlattenRule::OwnColor;
  std::array<std::uint8_t, 3> color{};  // R, G, B of OverColor

  // Whether the reference is resampled with the source's alpha, or from its colours alone
  // (composited first, for OnPage).
  bool UsesAlpha() const { return rule != FlattenRule::OwnColor && rule != FlattenRule::OnPage; }
  friend bool operator==(const Flattening&, const Flattening&) = default;
};

inline constexpr Flattening kOverBlack{FlattenRule::OverColor, {0, 0, 0}};
inline constexpr Flattening kOntoWhite{FlattenRule::OverColor, {255, 255, 255}};
inline constexpr Flattening kOwnColor{FlattenRule::OwnColor, {0, 0, 0}};
inline constexpr Flattening kMaskOntoWhite{FlattenRule::MaskOntoWhite, {255, 255, 255}};
inline constexpr Flattening OnPage(std::array<std::uint8_t, 3> page) { return {FlattenRule::OnPage, page}; }

// A colour byte mixed over another by alpha, as the thumbnails and a viewer mix them:
// (colour * alpha + under * (255 - alpha)) / 255, rounded to nearest.
inline std::uint8_t MixOver(unsigned color, unsigned alpha, unsigned under) {
  return static_cast<std::uint8_t>((color * alpha + under * (255 - alpha) + 127) / 255);
}

// A MaskOntoWhite reference pixel counts as covered from this filtered alpha up: half the
// pixel, where the edge of the source's opaque part falls.
inline constexpr std::uint8_t kMaskCoverage = 128;

// The two methods' flattenings of one source.
struct MethodFlattenings {
  Flattening smooth;     // ScaleImage's thumbnail, thumb_<name>.png
  Flattening stretched;  // StretchDraw's thumbnail, thumb1_<name>.png
};

// By the picture's kind and transparency: a PNG with alpha over black and onto white, a PNG
// with one transparent colour its own colour and through its mask, a GIF over its background
// colour (black without a global table) and through its mask; JPEG and bitmap sources (the
// fourth byte of a 32-bit bitmap is no alpha) and PNGs without transparency their own colour.
MethodFlattenings FlatteningsOf(const graphics::TGraphic& picture);

// The resampled reference (straight alpha) flattened by the rule. OverColor mixes each
// sRGB-encoded byte as the thumbnails do: (colour * alpha + under * (255 - alpha)) / 255,
// rounded to nearest. OwnColor drops the alpha.
RgbImage Flatten(const RgbaView& resampled, const Flattening& flattening);

// The words the window and the tool use for the backdrop: "flattened over black", "flattened
// onto white", "flattened over the background colour #RRGGBB", "flattened through its mask
// onto white", "its transparent colour kept as it is".
std::string DescribeFlattening(const Flattening& flattening);

}  // namespace velmora::compare
