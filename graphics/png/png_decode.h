// The PNG format's inner parts, shared by the reader (png_reader.cpp: chunks;
// png_inflate.cpp: image data; png_rows.cpp: rows) and the writer. Not for use outside
// the PNG folder, except by the PNG reader's own tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"
#include "graphics/core/row_feed.h"
#include "graphics/png/png_transparency.h"

namespace velmora::graphics {
namespace png {

// Every PNG file begins with these eight bytes.
inline constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk type as its four letters read big-endian.
constexpr std::uint32_t ChunkType(const char (&name)[5]) {
  return (std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8) | std::uint32_t{static_cast<std::uint8_t>(name[3])};
}
inline constexpr std::uint32_t kIhdr = ChunkType("IHDR");
inline constexpr std::uint32_t kPlte = ChunkType("PLTE");
inline constexpr std::uint32_t kIdat = ChunkType("IDAT");
inline constexpr std::uint32_t kIend = ChunkType("IEND");
inline constexpr std::uint32_t kTrns = ChunkType("tRNS");

enum ColorType : int { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

struct Header {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colorType = 0;
  bool interlaced = false;

  int Channels() const;
  int BitsPerPixel() const { return Channels() * bitDepth; }
};

// What the chunks before the image data say about turning samples into pixels.
struct Colors {
  PngTransparency transparency = PngTransparency::None;
  // Palette entries packed as a 32-bit pixel lies in memory: blue low, then green, red,
  // alpha. Entries the PLTE chunk lacks are opaque black.
  std::array<std::uint32_t, 256> palette{};
  // SingleColor: the palette index that is transparent, or -1 for grey and truecolour.
  int transparentIndex = -1;
  // SingleColor on grey (key[0]) or truecolour (red, green, blue): the transparent sample
  // values at the picture's own bit depth, compared before any reduction to 8 bits.
  std::array<std::uint16_t, 3> key{};
};

// Where the image data lies: the first of a run of consecutive IDAT chunks.
struct ImageData {
  std::span<const std::uint8_t> file;  // the whole file
  std::size_t firstIdat = 0;           // offset of the first IDAT chunk's length field
  std::uint64_t sizeBytes = 0;         // the run's compressed bytes, added up
};

// The decoded picture before it replaces the loaded one.
struct Decoded {
  PngTransparency transparency = PngTransparency::None;
  TBitmap bitmap;                  // pf24bit, or pf32bit B,G,R,A for Alpha
  std::vector<std::uint8_t> mask;  // SingleColor: one bit per pixel, set where transparent
  std::size_t maskStrideBytes = 0;
};

// Inflates the image data, undoes the row filters and converts the samples into a bitmap
// allocated within limits.
Decoded DecodeImage(const Header& header, const Colors& colors, const ImageData& data, const ReadLimits& limits);

// What each decoded row holds: blue-green-red, with alpha fourth for partial transparency and
// with a mask for a transparent colour.
RowShape ShapeOf(const Header& header, const Colors& colors);

// The same for a picture that is not interlaced, row by row without holding the picture: the
// feed, of ShapeOf's shape, gets every row it wants, from the top. Every row is inflated and
// checked, wanted or not; the failures are DecodeImage's.
void DecodeImageRows(const Header& header, const Colors& colors, const ImageData& data, RowFeed& feed);

}  // namespace png
}  // namespace velmora::graphics
