// A careful thumbnail to hold the two thumbnail methods against, from a whole picture: resampled
// in linear light with alpha-weighted colours by Debian's stb resizer, then flattened with the
// same rule the methods use. Test code only: the tests hold the figures' streamed references
// (compare/reference_resampler.h) against it.
#pragma once

#include "compare/reference_resampler.h"
#include "compare/rgb_image.h"
#include "support/composite.h"

namespace velmora::test {

// The source resampled to width x height, straight alpha, sRGB-encoded bytes. Colours are
// taken to linear light and weighted by alpha (premultiplied) before filtering, so fully
// transparent pixels lend no colour to their neighbours; alpha itself is filtered
// linearly. Edges are clamped. Shrinking and enlarging both work.
// Throws std::invalid_argument for a side outside 1..kMaxReferenceSide, an empty or
// inconsistent source, or a source too wide to resample.
compare::RgbaImage ResampleReference(const compare::RgbaImage& source, int width, int height);

// ResampleReference, then Composite onto the backdrop. An opaque source gives the same
// pixels for both backdrops.
compare::RgbImage MakeReferenceThumbnail(const compare::RgbaImage& source, int width, int height, Backdrop backdrop);

}  // namespace velmora::test
