// Reading a GIF file into its frames: what a read GIF is, and the reader.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/core/limits.h"
#include "graphics/core/pixel_format.h"
#include "graphics/core/uninitialised_allocator.h"

namespace velmora::graphics {

// Index storage that a resize leaves uninitialised: the decoder writes every byte.
using IndexBuffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

struct GifFrame {
  // The image descriptor's rectangle on the logical screen, not clipped.
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  bool hasLocalColorTable = false;
  std::vector<TRgb> localColorTable;
  // Only an index that names an entry of the frame's colour table is kept: one outside it
  // can match no pixel, since every pixel's index names an entry.
  std::optional<std::uint8_t> transparentIndex;
  int disposal = 0;  // the graphic control block's disposal method, 0 without one
  int delayCs = 0;   // hundredths of a second
  // width x height indices, rows top-down, an interlaced frame's rows already in place.
  IndexBuffer indices;
  // Pixels the data reached, counted in the order the file stores them. Image data that
  // ends early leaves the rest of the frame uncovered: those pixels are drawn like
  // transparent ones, so what lies under the frame shows there.
  std::size_t decodedPixels = 0;

  bool Complete() const { return decodedPixels >= indices.size(); }
  // How many pixels of row y, from the left, the data reached.
  int CoveredWidth(int y) const;
  std::span<const std::uint8_t> Row(int y) const {
    return std::span<const std::uint8_t>(indices).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                                          static_cast<std::size_t>(width));
  }
};

// Everything a GIF file gives the picture.
struct GifContents {
  int width = 0, height = 0;  // the logical screen
  bool hasGlobalColorTable = false;
  std::vector<TRgb> globalColorTable;
  int backgroundIndex = 0;
  std::vector<GifFrame> frames;  // frames of zero width or height are passed over
  std::string comment;           // every comment block, joined
  std::optional<int> loopCount;  // from a looping application block

  const std::vector<TRgb>& ColorTable(const GifFrame& frame) const {
    return frame.hasLocalColorTable ? frame.localColorTable : globalColorTable;
  }
  // The global table's background entry; black without a global table or when the index
  // lies outside it.
  TRgb BackgroundColor() const;
};

// What the reader holds for each frame it keeps besides the frame's pixels and its own
// colour table: the frame's entry in the list, three times over while the list moves into a
// block twice as large, and the allocation overhead of its pixels and table (32 bytes each
// at most). Against ulimit -v, 200,000 frames of one pixel needed 215 bytes each beyond
// their file, 234 with a colour table of their own; this says 352.
inline constexpr std::uint64_t kGifFrameFixedBytes = 3 * sizeof(GifFrame) + 2 * 32;

// Reads the whole file, every frame decoded, the frames together within limits' pixel
// budget. Throws PictureError with the GIF texts of messages.h; lesser defects are passed
// over, keeping what was read (gif_reader.cpp).
GifContents ReadGif(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

// The signature check that ReadGif makes first, on a file's first bytes, so that a file
// that is no GIF is refused before the rest of it is read.
void CheckGifStart(std::span<const std::uint8_t> start, const ReadLimits& limits);

}  // namespace velmora::graphics
