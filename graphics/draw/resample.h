// ScaleImage: block averaging when the picture shrinks, a partly blended enlargement when
// it grows. The result is fixed to the last bit; see resample.cpp for the rules.
#pragma once

#include "graphics/core/bitmap.h"

namespace velmora::graphics {

struct ScaledSize {
  int width = 0, height = 0;
  friend bool operator==(const ScaledSize&, const ScaledSize&) = default;
};

// nearest(W * f) by nearest(H * f), each product in extended precision, halves to even.
ScaledSize ScaleImageSize(int width, int height, double factor);

// Changes source to pf24bit in place, gives dest the scaled size in pf24bit and writes
// every pixel of it. A scaled side of 0 leaves dest without pixels.
void ScaleImage(TBitmap& source, TBitmap& dest, double factor);

}  // namespace velmora::graphics
