/*
 * Tabulates the nearest pick and the AND block of each destination index, clips a destination
 * rectangle to its bitmap, and settles the pixel size that drawing will write.
 */
#include "graphics/draw/stretch.h"

#include <algorithm>

#include "graphics/core/pixel_format.h"

namespace velmora::graphics {

// Kept on purpose: docs/behaviour.md#top-left-pick
std::vector<int> NearestMap(int srcLength, int dstLength) {
  std::vector<int> map(static_cast<std::size_t>(std::max(dstLength, 0)));
  // Picking 3 from 5 gives 0, 1, 3. The values never decrease, so a map can be searched by
  // bisection.
  for (int i = 0; i < dstLength; ++i) map[static_cast<std::size_t>(i)] = NearestIndex(i, srcLength, dstLength);
  return map;
}

std::vector<SourceBlock> AndBlocks(int srcLength, int dstLength) {
  std::vector<SourceBlock> blocks(static_cast<std::size_t>(std::max(dstLength, 0)));
  for (int i = 0; i < dstLength; ++i) blocks[static_cast<std::size_t>(i)] = AndBlock(i, srcLength, dstLength);
  return blocks;
}

DestClip ClipRect(const TBitmap& dest, const TRect& rect) {
  // The default DestClip is Empty; a rectangle wholly off the bitmap becomes so too, as its
  // clipped edges meet or cross.
  if (rect.Width() <= 0 || rect.Height() <= 0 || !dest.HasPixels()) return {};
  return DestClip{std::max(rect.Left, 0), std::min(rect.Right, dest.Width()), std::max(rect.Top, 0),
                  std::min(rect.Bottom, dest.Height())};
}

int PrepareDestination(TBitmap& dest) {
  const TPixelFormat format = dest.PixelFormat();
  if (format == TPixelFormat::pf24bit) return 3;
  if (format != TPixelFormat::pf32bit && format != TPixelFormat::pfDevice) {
    dest.SetPixelFormat(TPixelFormat::pfDevice);
  }
  return 4;
}

}  // namespace velmora::graphics
