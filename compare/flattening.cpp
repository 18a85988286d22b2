/*
 * Turns straight-alpha RGBA pixels into RGB by one of four rules, and puts the rule into words.
 * Flatten checks the layout first, then takes a short copying loop for the rules that ignore alpha
 * and a per-pixel switch for the rest. The output has the size of the input.
 */
#include "compare/flattening.h"

#include <cstddef>
#include <cstdio>

namespace velmora::compare {

RgbImage Flatten(const RgbaView& image, const Flattening& flattening) {
  CheckLayout(image);
  RgbImage out = MakeRgbImage(image.width, image.height);
  const auto width = static_cast<std::size_t>(image.width);
  for (int y = 0; y < image.height; ++y) {
    const auto in = image.Row(y);
    const auto row = out.Row(y);
    // The common case, a loop of its own; a picture composited on the page is opaque already.
    if (flattening.rule == FlattenRule::OwnColor || flattening.rule == FlattenRule::OnPage) {
      for (std::size_t x = 0; x < width; ++x) {
        for (std::size_t c = 0; c < 3; ++c) row[x * 3 + c] = in[x * 4 + c];
      }
      continue;
    }
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &in[x * 4];
      std::uint8_t* q = &row[x * 3];
      switch (flattening.rule) {
        case FlattenRule::OwnColor:
        case FlattenRule::OnPage: q[0] = p[0], q[1] = p[1], q[2] = p[2]; break;
        case FlattenRule::OverColor:
          // Colour 200 at alpha 128 over 255 gives (25600 + 32385 + 127) / 255, which is 227 in
          // whole numbers.
          for (std::size_t c = 0; c < 3; ++c) q[c] = MixOver(p[c], p[3], flattening.color[c]);
          break;
        case FlattenRule::MaskOntoWhite:
          // A hard choice with no mixing: alpha 128 keeps the colour in full, while 127 gives pure
          // white.
          if (p[3] >= kMaskCoverage) {
            q[0] = p[0], q[1] = p[1], q[2] = p[2];
          } else {
            q[0] = q[1] = q[2] = 255;
          }
          break;
      }
    }
  }
  return out;
}

std::string DescribeFlattening(const Flattening& flattening) {
  switch (flattening.rule) {
    case FlattenRule::OwnColor: return "its transparent colour kept as it is";
    case FlattenRule::MaskOntoWhite: return "flattened through its mask onto white";
    case FlattenRule::OnPage: return "as seen on the page";
    case FlattenRule::OverColor: break;
  }
  // Black and white get their own words; other colours fall through to hex, where seven characters
  // and the terminator fill the buffer exactly.
  if (flattening == kOverBlack) return "flattened over black";
  if (flattening == kOntoWhite) return "flattened onto white";
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", flattening.color[0], flattening.color[1], flattening.color[2]);
  return std::string("flattened over the background colour ") + hex;
}

}  // namespace velmora::compare
