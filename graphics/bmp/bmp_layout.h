// What the headers of a BMP file say about its pixel array: the header reader's result,
// which the pixel reader follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/core/bitmap.h"

namespace velmora::graphics::bmp {

// How the pixel array is stored in the file.
enum class PixelEncoding {
  Direct,    // rows exactly as the bitmap stores them: 1, 4, 8, 24 and 32 bits without masks
  Indexed2,  // 2-bit indices, widened to 4 bits
  Masked16,  // 16-bit words cut into channels by masks
  Masked32,  // 32-bit words cut into channels by masks
  Rle4,
  Rle8,
  Rle24,
};

// One colour channel of a masked pixel: (word & mask) >> shift, then scaled from 0..maxValue to 0..255.
struct ChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t maxValue = 0;  // 0 when the channel is absent: it reads as 0
};

struct Layout {
  int width = 0;
  int height = 0;
  RowOrder order = RowOrder::BottomUp;
  int bitCount = 0;
  PixelEncoding encoding = PixelEncoding::Direct;
  TPixelFormat format = TPixelFormat::pf24bit;
  std::vector<TRgb> palette;            // indexed pictures only, at most 2^bitCount entries
  std::array<ChannelMask, 3> channels;  // red, green, blue; masked encodings only
  std::uint64_t pixelOffset = 0;        // where the pixel array starts in the file
  std::size_t fileStrideBytes = 0;      // one row of an uncompressed pixel array, padding included
  std::uint64_t pixelBytes = 0;  // uncompressed: the array's size; compressed: what the file holds from the offset on
};

}  // namespace velmora::graphics::bmp
