// Stretched drawing: the pick and merge rules shared by every picture kind.
//
// Every nearest-neighbour pick takes source column floor(x * W / TW) and row
// floor(y * H / TH). In the default mode, thumbnail column x merges source columns
// floor(x * W / TW) to max(that, floor((x + 1) * W / TW) - 1) by a bitwise AND of their
// values, and rows likewise: shrinking folds dropped pixels into kept ones, enlarging
// repeats pixels. The sinks of stretch_sink.h apply them to a picture's rows.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "graphics/core/bitmap.h"

namespace velmora::graphics {

// The source index that destination index i of dstLength picks from srcLength:
// floor(i * srcLength / dstLength), formed in 64 bits.
inline int NearestIndex(int i, int srcLength, int dstLength) {
  return static_cast<int>(std::int64_t{i} * srcLength / dstLength);
}
// The same for each of dstLength destination indices.
std::vector<int> NearestMap(int srcLength, int dstLength);

// Half-open source blocks [x0, x1) that the default mode merges into each destination index.
struct SourceBlock {
  int x0 = 0, x1 = 0;
};
inline SourceBlock AndBlock(int i, int srcLength, int dstLength) {
  const int x0 = NearestIndex(i, srcLength, dstLength);
  const int next = NearestIndex(i + 1, srcLength, dstLength);
  return SourceBlock{x0, next > x0 + 1 ? next : x0 + 1};
}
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

}  // namespace velmora::graphics
