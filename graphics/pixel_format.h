// Reading pixels of any format as colours, and in-place format conversion.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bitmap.h"

namespace velmora::graphics {

// A colour packed as it lies in a 32-bit pixel: blue in the low byte, then green, then red.
inline std::uint32_t PackBgr(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{b} | (std::uint32_t{g} << 8) | (std::uint32_t{r} << 16);
}
inline std::uint32_t PackBgr(const TRgb& c) { return PackBgr(c.r, c.g, c.b); }
inline TRgb UnpackBgr(std::uint32_t bgr) {
  return TRgb{static_cast<std::uint8_t>(bgr >> 16), static_cast<std::uint8_t>(bgr >> 8),
              static_cast<std::uint8_t>(bgr)};
}

// The palette index of pixel x in a row of 1, 4 or 8 bits per pixel.
inline unsigned IndexAt(std::span<const std::uint8_t> row, int bits, int x) {
  switch (bits) {
    case 1: return (row[static_cast<std::size_t>(x) >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[static_cast<std::size_t>(x) >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
    default: return row[static_cast<std::size_t>(x)];
  }
}

// The palette as packed colours with 256 entries; entries the bitmap lacks are black.
std::vector<std::uint32_t> PackedPalette(const TBitmap& bitmap);

// The colour of every pixel of row y as packed colours.
void ReadRowColors(const TBitmap& bitmap, int y, const std::vector<std::uint32_t>& packedPalette,
                   std::uint32_t* out);

// The fixed palette that colours take when a bitmap becomes indexed.
std::vector<TRgb> DefaultPalette(TPixelFormat format);

void ConvertPixelFormat(TBitmap& bitmap, TPixelFormat format);

}  // namespace velmora::graphics
