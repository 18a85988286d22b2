// How a loaded PNG with partial transparency becomes a bitmap: drawn over black.
#pragma once

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"

namespace velmora::graphics::png {

// Partial transparency converted: a pf32bit bitmap of the B,G,R,A picture drawn over black.
TBitmap DrawOverBlack(const TBitmap& rgba, const ReadLimits& limits);
// The same within the picture's own pixels, row by row.
void DrawOverBlackInPlace(TBitmap& rgba);

}  // namespace velmora::graphics::png
