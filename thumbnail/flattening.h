// How each thumbnail method flattens a transparent source: stated here, beside the methods,
// so that whatever measures a thumbnail (its reference, the words that describe it) is told
// the rule rather than working it out from the picture's kind.
#pragma once

#include <array>
#include <cstdint>

#include "thumbnail/source_rows.h"

namespace velmora::thumbnail {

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
  // No method's rule: the picture as a viewer shows it, each pixel composited on the page
  // colour by its alpha (mixed as the bytes are, as a viewer mixes them) before filtering,
  // and then resampled as an opaque picture. The figures hold both thumbnails against it.
  OnPage,
};

struct Flattening {
  FlattenRule rule = FlattenRule::OwnColor;
  std::array<std::uint8_t, 3> color{};  // R, G, B of OverColor, and the page's of OnPage

  // Whether the reference is resampled with the source's alpha, or from its colours alone
  // (composited first, for OnPage).
  bool UsesAlpha() const { return rule != FlattenRule::OwnColor && rule != FlattenRule::OnPage; }
  friend bool operator==(const Flattening&, const Flattening&) = default;
};

inline constexpr Flattening kOverBlack{FlattenRule::OverColor, {0, 0, 0}};
inline constexpr Flattening kOntoWhite{FlattenRule::OverColor, {255, 255, 255}};
inline constexpr Flattening kOwnColor{FlattenRule::OwnColor, {0, 0, 0}};
inline constexpr Flattening kMaskOntoWhite{FlattenRule::MaskOntoWhite, {255, 255, 255}};

// The two methods' flattenings of one source.
struct MethodFlattenings {
  Flattening smooth;     // ScaleImage's thumbnail, thumb_<name>.png
  Flattening stretched;  // StretchDraw's thumbnail, thumb1_<name>.png
};

// By the picture's kind and transparency: a PNG with alpha over black and onto white, a PNG
// with one transparent colour its own colour and through its mask, a GIF over its background
// colour (black without a global table) and through its mask; JPEG and bitmap sources (the
// fourth byte of a 32-bit bitmap is no alpha) and PNGs without transparency their own colour.
// Rows read from the file flatten as the loaded picture would: alpha is a PNG's alpha channel
// and a mask its transparent colour.
MethodFlattenings FlatteningsOf(const SourceRows& source);

}  // namespace velmora::thumbnail
