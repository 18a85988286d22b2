// Stretched drawing: the pick and merge rules shared by every picture kind.
//
// Every nearest-neighbour pick takes source column floor(x * W / TW) and row
// floor(y * H / TH). In the default mode, thumbnail column x merges source columns
// floor(x * W / TW) to max(that, floor((x + 1) * W / TW) - 1) by a bitwise AND of their
// values, and rows likewise: shrinking folds dropped pixels into kept ones, enlarging
// repeats pixels.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "graphics/core/bitmap.h"

namespace velmora::graphics {

// Source index of each of dstLength destination indices: floor(i * srcLength / dstLength).
std::vector<int> NearestMap(int srcLength, int dstLength);

// Half-open source blocks [x0, x1) that the default mode merges into each destination index.
struct SourceBlock {
  int x0 = 0, x1 = 0;
};
std::vector<SourceBlock> AndBlocks(int srcLength, int dstLength);

// The part of a destination rectangle that lies on the destination bitmap.
struct DestClip {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // destination pixels, half-open
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
DestClip ClipRect(const TBitmap& dest, const TRect& rect);

// Writes a packed colour (blue low) into pixel x of a 24- or 32-bit row.
inline void PutColor(std::span<std::uint8_t> row, int bytesPerPixel, int x, std::uint32_t bgr) {
  std::uint8_t* p = &row[static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel)];
  if (bytesPerPixel == 4) {
    std::memcpy(p, &bgr, 4);
  } else {
    p[0] = static_cast<std::uint8_t>(bgr);
    p[1] = static_cast<std::uint8_t>(bgr >> 8);
    p[2] = static_cast<std::uint8_t>(bgr >> 16);
  }
}

// Bytes per pixel of a destination bitmap: 3 or 4. Destinations of other formats are
// first changed to pfDevice.
int PrepareDestination(TBitmap& dest);

// Colour-on-colour stretching: each destination pixel takes the colour of one source pixel.
// The bitmap is drawn opaque; the fourth byte of a 32-bit pixel is not alpha.
void StretchColorOnColor(const TBitmap& src, TBitmap& dest, const TRect& rect);

// Stretching in the default mode. A 1-bit bitmap merges its bits (a 0 bit wins over 1
// bits) and then takes the palette colour; other formats merge their colours.
void StretchAndMerge(const TBitmap& src, TBitmap& dest, const TRect& rect);

// Drawing through a mask in the default mode, for pictures with a transparent colour.
// Source must offer Width(), Height() and bool Color(int x, int y, std::uint32_t& bgr),
// false for a transparent pixel. A destination pixel whose whole block is transparent is
// left as it was; any other takes the AND of the colours of the block's opaque pixels.
template <class Source>
void StretchMaskedAnd(const Source& src, TBitmap& dest, const TRect& rect) {
  const DestClip clip = ClipRect(dest, rect);
  if (clip.Empty() || src.Width() <= 0 || src.Height() <= 0) return;
  const int bpp = PrepareDestination(dest);
  const auto columns = AndBlocks(src.Width(), rect.Width());
  const auto rows = AndBlocks(src.Height(), rect.Height());
  for (int y = clip.y0; y < clip.y1; ++y) {
    const SourceBlock rowBlock = rows[static_cast<std::size_t>(y - rect.Top)];
    auto out = dest.MutableRow(y);
    for (int x = clip.x0; x < clip.x1; ++x) {
      const SourceBlock columnBlock = columns[static_cast<std::size_t>(x - rect.Left)];
      std::uint32_t merged = 0xFFFFFFu;
      bool anyOpaque = false;
      for (int sy = rowBlock.x0; sy < rowBlock.x1; ++sy) {
        for (int sx = columnBlock.x0; sx < columnBlock.x1; ++sx) {
          std::uint32_t color;
          if (src.Color(sx, sy, color)) {
            merged &= color;
            anyOpaque = true;
          }
        }
      }
      if (anyOpaque) PutColor(out, bpp, x, merged);
    }
  }
}

}  // namespace velmora::graphics
