// sRGB-encoded bytes to linear light and back for the reference thumbnails: going back, each
// value takes the nearest encoded byte, exactly, from a table of bins and one comparison.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "graphics/core/vector_kernels.h"

namespace velmora::compare {

// Each encoded byte in linear light.
const std::array<float, 256>& LinearOfEncoded();

// One row of width pixels, given as planes (red, green, blue and, with alpha, the alpha that
// weighted the colours), to straight-alpha RGBA bytes: each colour divided by its alpha
// (none where the alpha is not above 0) and encoded, the alpha clamped to 0..1 and rounded
// half up (a half that a float sum left a hair below it included); without alpha every pixel
// is opaque. A value that is not a number encodes as 0. Eight pixels at a time where the
// processor has AVX2 (graphics/core/vector_kernels.h).
void EncodeRgbaRow(const float* const planes[4], bool alpha, std::size_t width, std::uint8_t* out);

// Its two versions: one pixel at a time, and eight at a time.
using EncodeRgbaRowFunction = void (*)(const float* const planes[4], bool alpha, std::size_t width, std::uint8_t* out);
const graphics::KernelPair<EncodeRgbaRowFunction>& EncodeRgbaRowKernels();

// The same one pixel at a time from pixel from on, whatever the processor: what the above
// gives, byte for byte.
void EncodeRgbaRowPortable(const float* const planes[4], bool alpha, std::size_t from, std::size_t width,
                           std::uint8_t* out);

}  // namespace velmora::compare
