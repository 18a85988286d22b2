// Flattening an RGBA picture onto a plain backdrop, with the rule the thumbnail routines
// use for their own transparent sources: the smooth thumbnail draws over black, the
// stretched one onto its white bitmap.
#pragma once

#include "compare/rgb_image.h"

namespace velmora::test {

enum class Backdrop { Black, White };

// Each sample becomes (colour * alpha + backdrop * (255 - alpha)) / 255 rounded to nearest,
// on the sRGB-encoded bytes (backdrop 0 or 255). The quotient is never exactly halfway,
// so there is no tie rule to choose. Opaque pixels keep their colour whatever the
// backdrop, fully transparent ones become the backdrop.
compare::RgbImage Composite(const compare::RgbaImage& image, Backdrop backdrop);

}  // namespace velmora::test
