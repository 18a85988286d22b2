// A careful thumbnail to hold the two thumbnail methods against: resampled in linear light
// with alpha-weighted colours, then flattened with the same rule the methods use.
#pragma once

#include "compare/composite.h"
#include "compare/rgb_image.h"

namespace velmora::compare {

// Thumbnails are a few hundred pixels; the cap keeps a mistaken size from asking for
// gigabytes (8192 x 8192 RGBA is 256 MiB).
inline constexpr int kMaxReferenceSide = 8192;

// The source resampled to width x height, straight alpha, sRGB-encoded bytes. Colours are
// taken to linear light and weighted by alpha (premultiplied) before filtering, so fully
// transparent pixels lend no colour to their neighbours; alpha itself is filtered
// linearly. Edges are clamped. Shrinking and enlarging both work.
// Throws std::invalid_argument for a side outside 1..kMaxReferenceSide, an empty or
// inconsistent source, or a source too wide to resample.
RgbaImage ResampleReference(const RgbaImage& source, int width, int height);

// ResampleReference, then Composite onto the backdrop. An opaque source gives the same
// pixels for both backdrops.
RgbImage MakeReferenceThumbnail(const RgbaImage& source, int width, int height, Backdrop backdrop);

}  // namespace velmora::compare
