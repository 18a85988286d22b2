/*
 * Answers from a format alone how many bits a pixel takes, whether those bits are a palette index,
 * and which fixed colours the 2, 16 or 256 possible indexes stand for, the palette staying empty
 * for formats whose pixels hold colours themselves.
 */
#include "graphics/core/pixel_format.h"

namespace velmora::graphics {

int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice: return 32;
  }
  return 32;
}

bool IsIndexed(TPixelFormat format) { return BitsPerPixel(format) <= 8; }

std::vector<TRgb> DefaultPalette(TPixelFormat format) {
  std::vector<TRgb> palette;
  switch (format) {
    case TPixelFormat::pf1bit: palette = {{0, 0, 0}, {255, 255, 255}}; break;
    case TPixelFormat::pf4bit:
      palette = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
                 {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
                 {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
      break;
    case TPixelFormat::pf8bit:
      // The index splits into 3 bits of red, 3 of green and 2 of blue, each scaled so that its
      // largest value gives 255: 182 (101 101 10) becomes 182, 182, 170.
      for (int i = 0; i < 256; ++i) {
        palette.push_back(TRgb{static_cast<std::uint8_t>((i >> 5) * 255 / 7),
                               static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7),
                               static_cast<std::uint8_t>((i & 3) * 255 / 3)});
      }
      break;
    default: break;
  }
  return palette;
}

}  // namespace velmora::graphics
