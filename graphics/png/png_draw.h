// How a loaded PNG with transparency becomes a bitmap and is stretched onto one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"
#include "graphics/core/rect.h"

namespace velmora::graphics::png {

// Partial transparency converted: a pf32bit bitmap of the B,G,R,A picture drawn over black.
TBitmap DrawOverBlack(const TBitmap& rgba, const ReadLimits& limits);

// Partial transparency stretched: the nearest pick mixed into the destination by alpha.
void StretchAlphaOn(const TBitmap& rgba, TBitmap& dest, const TRect& rect);

// One transparent colour stretched: the masked AND of the opaque pixels of each block. mask
// has one bit per pixel, set where transparent, the leftmost pixel in the high bit.
void StretchMaskedOn(const TBitmap& rgb, const std::vector<std::uint8_t>& mask, std::size_t maskStrideBytes,
                     TBitmap& dest, const TRect& rect);

}  // namespace velmora::graphics::png
