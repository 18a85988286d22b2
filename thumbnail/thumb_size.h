// The size of each thumbnail, worked out from the picture's size alone, before any pixel
// work: a picture that would give a side of 0 is refused before it is converted.
#pragma once

#include "graphics/draw/resample.h"

namespace velmora::thumbnail {

// Kept on purpose: docs/behaviour.md#size-range
// The thumbnail sizes the window's slider and the command-line tool offer: the length of
// the longer side.
inline constexpr int kMinThumbSize = 50;
inline constexpr int kMaxThumbSize = 220;

// The factor ScaleImage gets: size / longer side, formed in extended precision and then
// rounded to double. "Floating point division by zero" for a picture without pixels.
double SmoothScaleFactor(int width, int height, int thumbSize);

// The smooth thumbnail: each side times the factor, rounded to nearest. Throws the factor's
// error, or names both sizes when a side would be 0.
graphics::ScaledSize SmoothThumbSize(int width, int height, int thumbSize);

// The stretched thumbnail: the longer side becomes the size, the shorter one is cut down to
// a whole pixel. "Division by zero" for a picture 0 pixels wide (and no taller); names both
// sizes when a side would be 0.
graphics::ScaledSize StretchedThumbSize(int width, int height, int thumbSize);

}  // namespace velmora::thumbnail
