// PNG fixtures built in code, and libpng as the oracle that reads them back.
//
// PngBuilder assembles a file chunk by chunk, each with its CRC from zlib's crc32, so that
// a fault fixture is a valid file with one change. EncodeImageData does what an encoder
// does with the pixels (Adam7 passes, packing below 8 bits, the row filters, deflate) on
// its own, so that the reader is checked against code it does not share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/png/png_image.h"

namespace velmora::graphics {
// What a loaded PNG holds inside: the decoded pixels and which of them are transparent.
class PngImageInspector {
 public:
  static const TBitmap& Pixels(const TPngImage& png) { return png.bitmap_; }
  static bool Transparent(const TPngImage& png, int x, int y) {
    if (png.transparentMask_.empty()) return false;
    const std::size_t at = static_cast<std::size_t>(y) * png.maskStrideBytes_ + (static_cast<std::size_t>(x) >> 3);
    return (png.transparentMask_[at] >> (7 - (x & 7))) & 1u;
  }
};
}  // namespace velmora::graphics

namespace velmora::test {

// Pixels as a PNG holds them: per pixel `Channels()` samples at bitDepth bits, rows from
// the top. Palette pictures hold indices.
struct PngPixels {
  int width = 0;
  int height = 0;
  int colorType = 2;  // 0 grey, 2 truecolour, 3 palette, 4 grey + alpha, 6 truecolour + alpha
  int bitDepth = 8;
  std::vector<std::uint16_t> samples;

  int Channels() const;
  std::uint16_t& At(int x, int y, int channel) {
    return samples[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                       static_cast<std::size_t>(Channels()) +
                   static_cast<std::size_t>(channel)];
  }
};

// Pixels of every sample value the depth allows, mixed by position and seed.
PngPixels PatternPixels(int width, int height, int colorType, int bitDepth, std::uint32_t seed);

// How rows are filtered: one type for every row, or kFilterCycle for types 0 to 4 in turn.
inline constexpr int kFilterCycle = -1;

// The zlib stream of the image data: filtered rows of each pass (or of the whole picture).
std::vector<std::uint8_t> EncodeImageData(const PngPixels& pixels, bool interlaced, int filter = kFilterCycle,
                                          int level = 6);
// The filtered rows before deflate.
std::vector<std::uint8_t> FilteredRows(const PngPixels& pixels, bool interlaced, int filter);
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw, int level = 6);

std::vector<std::uint8_t> IhdrData(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                                   int interlace = 0, int compression = 0, int filterMethod = 0);

class PngBuilder {
 public:
  PngBuilder();  // starts with the signature
  // A chunk with the CRC of its type and data.
  PngBuilder& Chunk(const std::string& type, const std::vector<std::uint8_t>& data);
  // A chunk with a CRC of the caller's choice.
  PngBuilder& ChunkWithCrc(const std::string& type, const std::vector<std::uint8_t>& data, std::uint32_t crc);
  // The image data cut into IDAT chunks of at most pieceBytes each.
  PngBuilder& Idat(const std::vector<std::uint8_t>& stream, std::size_t pieceBytes = 1u << 20);
  PngBuilder& Iend() { return Chunk("IEND", {}); }
  PngBuilder& Raw(const std::vector<std::uint8_t>& bytes);
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

struct PngFileOptions {
  bool interlaced = false;
  int filter = kFilterCycle;
  std::vector<std::uint8_t> plte;  // written when not empty
  std::vector<std::uint8_t> trns;  // written when not empty
  std::size_t idatPieceBytes = 1u << 20;
};
// A whole valid file: IHDR, PLTE, tRNS, IDAT..., IEND.
std::vector<std::uint8_t> MakePng(const PngPixels& pixels, const PngFileOptions& options = {});

// A valid file of width x height whose every row is filter 0 and zero samples, deflated at
// level 9 a slice at a time: a few kilobytes that decode to a picture of any size the
// header allows. plte and trns are written when not empty; an interlaced file holds the seven
// passes' rows.
std::vector<std::uint8_t> ZeroRowsPng(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                                      const std::vector<std::uint8_t>& plte = {},
                                      const std::vector<std::uint8_t>& trns = {}, bool interlaced = false);

// A file decoded by libpng, expanded to 8-bit RGBA: palette and grey expanded, tRNS made
// alpha, 16-bit samples cut to their high byte, no gamma. Empty pixels and the error in
// `error` when libpng refuses the file.
struct OracleImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::string error;
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
  }
};
OracleImage DecodeWithLibpng(const std::vector<std::uint8_t>& file);

}  // namespace velmora::test
