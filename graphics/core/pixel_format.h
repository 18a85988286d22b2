// Pixel formats and colours as they lie in a bitmap's memory.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmora::graphics {

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

// pfDevice is this program's display format: 32 bits, true colour (blue, green, red, unused).
int BitsPerPixel(TPixelFormat format);
bool IsIndexed(TPixelFormat format);

enum class RowOrder { TopDown, BottomUp };

struct TRgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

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

// The fixed palette that colours take when a bitmap becomes indexed.
std::vector<TRgb> DefaultPalette(TPixelFormat format);

}  // namespace velmora::graphics
