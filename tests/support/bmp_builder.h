// Builds BMP files in code for tests: every header kind, every bit count, run-length data,
// bit-field masks, top-down rows, short colour tables, and single fields set to wrong values.
//
//   auto bytes = BmpBuilder(3, 2, 24).Pixels({0xFF0000, 0x00FF00, 0x0000FF,
//                                            0x000000, 0xFFFFFF, 0x808080}).Build();
//   auto rle = BmpBuilder(4, 2, 8).Palette(colours).Rle({0x04, 0x01, 0x00, 0x01}).Build();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "graphics/core/bitmap.h"

namespace velmora::test {

// The info header kinds, by their size in bytes.
enum class BmpHeader : std::uint32_t {
  Core = 12,      // OS/2 1.x: 16-bit sides, 3-byte colours, no compression field
  Os2Short = 16,  // OS/2 2.x cut to its first fields
  Info = 40,
  V2 = 52,   // adds red, green and blue masks
  V3 = 56,   // adds the alpha mask
  Os2 = 64,  // OS/2 2.x full size; compression 4 is RLE24 there
  V4 = 108,
  V5 = 124,
};

// Compression codes as they stand in the file.
namespace bmp_compression {
inline constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6,
                               kOs2Huffman = 3, kOs2Rle24 = 4;
}

// Byte offsets of fields in a built file (info headers; the core header has 16-bit sides).
namespace bmp_offset {
inline constexpr std::size_t kPixelOffset = 10, kHeaderSize = 14, kWidth = 18, kHeight = 22, kPlanes = 26,
                             kBitCount = 28, kCompression = 30, kColoursUsed = 46;
}

class BmpBuilder {
 public:
  // height is the picture's height; the rows are written bottom-up unless TopDown() is set.
  BmpBuilder(int width, int height, int bitCount);

  BmpBuilder& Header(BmpHeader header);
  // Writes the height negative and the rows top row first (the core header's sides are unsigned:
  // there it writes a wrong height).
  BmpBuilder& TopDown();
  // The colour table as written. Without a call, a picture of 8 bits or fewer gets a grey ramp
  // of 2^bitCount colours.
  BmpBuilder& Palette(std::vector<graphics::TRgb> colours);
  // The colours-used field; by default the number of colours written (0 for the full 2^bitCount).
  BmpBuilder& ColoursUsed(std::uint32_t count);
  // Bit-field masks: compression 3, or 6 when alpha is given to an Info header. The masks go
  // after an Info header and into the larger headers.
  BmpBuilder& Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                    std::optional<std::uint32_t> alpha = std::nullopt);
  // Pixel values, top row first: a palette index, a 16- or 32-bit word as stored, or 0xRRGGBB
  // for 24 bits.
  BmpBuilder& Pixels(std::vector<std::uint32_t> values);
  BmpBuilder& Pixels(const std::function<std::uint32_t(int x, int y)>& value);
  // A compressed stream written as the pixel array. Sets the compression to RLE8, RLE4 or
  // (24 bits, OS/2 header) RLE24.
  BmpBuilder& Rle(std::vector<std::uint8_t> stream);

  // Single fields, for fault fixtures.
  BmpBuilder& Compression(std::uint32_t code);
  BmpBuilder& Planes(std::uint16_t planes);
  BmpBuilder& RawHeight(std::int32_t height);  // written as given, whatever TopDown says
  BmpBuilder& RawWidth(std::int32_t width);
  BmpBuilder& PixelOffset(std::uint32_t offset);   // the file header's offset of the pixel array
  BmpBuilder& GapBeforePixels(std::size_t bytes);  // unused bytes between colour table and pixels

  std::vector<std::uint8_t> Build() const;

 private:
  std::vector<std::uint8_t> PixelArray() const;

  int width_, height_, bitCount_;
  BmpHeader header_ = BmpHeader::Info;
  bool topDown_ = false;
  std::optional<std::vector<graphics::TRgb>> palette_;
  std::optional<std::uint32_t> coloursUsed_;
  std::optional<std::uint32_t> compression_;
  std::optional<std::array<std::uint32_t, 4>> masks_;
  bool alphaMask_ = false;
  std::vector<std::uint32_t> pixels_;
  std::optional<std::vector<std::uint8_t>> rle_;
  std::uint16_t planes_ = 1;
  std::optional<std::int32_t> rawHeight_, rawWidth_;
  std::optional<std::uint32_t> pixelOffset_;
  std::size_t gap_ = 0;
};

// Little-endian stores into a built file, for faults the setters above do not cover.
void PutU16Le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
void PutU32Le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);

}  // namespace velmora::test
