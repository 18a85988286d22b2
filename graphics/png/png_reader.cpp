// Reading a PNG file: the signature, the chunks and the header checks. The image data is
// inflated and decoded in png_inflate.cpp once every chunk up to IEND has been read.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "graphics/core/byte_reader.h"
#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/png/png_decode.h"
#include "graphics/png/png_reader.h"

namespace velmora::graphics {
namespace {

constexpr int kMaxSide = 65535;
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;

using png::kIdat;
using png::kIend;
using png::kIhdr;
using png::kPlte;
using png::kTrns;

// Bit 5 of the first letter is the ancillary bit: clear means the chunk is critical.
bool IsCritical(std::uint32_t type) { return (type & 0x20000000u) == 0; }

struct Chunk {
  std::uint32_t type = 0;
  std::size_t offset = 0;  // of the length field
  std::span<const std::uint8_t> data;
};

// Reads the next chunk and checks its CRC. A file that ends where a chunk should begin
// (fewer bytes than a length and a type) ends early; one cut off inside a chunk fails its
// CRC, as does a length that runs past the end of the file.
Chunk NextChunk(ByteReader& file, bool first, bool checkCrc) {
  if (file.Remaining() < 8) throw PictureError(msg::kPngUnexpectedEnd);
  Chunk chunk;
  chunk.offset = file.Position();
  const std::uint32_t length = file.U32Be();
  const auto typeBytes = file.Bytes(4);
  chunk.type = ByteReader(typeBytes, msg::kPngUnexpectedEnd).U32Be();
  if (first && chunk.type != kIhdr) throw PictureError(msg::kPngIhdrNotFirst);
  if (length > kMaxChunkLength || file.Remaining() < std::size_t{length} + 4) throw PictureError(msg::kPngCrcError);
  chunk.data = file.Bytes(length);
  const std::uint32_t stored = file.U32Be();
  if (checkCrc) {
    uLong crc = crc32(0L, typeBytes.data(), 4);
    crc = crc32_z(crc, chunk.data.data(), chunk.data.size());
    if (static_cast<std::uint32_t>(crc) != stored) throw PictureError(msg::kPngCrcError);
  }
  return chunk;
}

bool ValidDepth(int colorType, int depth) {
  switch (colorType) {
    case png::kGrey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case png::kPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case png::kRgb:
    case png::kGreyAlpha:
    case png::kRgba: return depth == 8 || depth == 16;
    default: return false;
  }
}

png::Header ReadHeader(std::span<const std::uint8_t> data, const ReadLimits& limits) {
  if (data.size() < 13) throw PictureError(msg::kPngIhdrCorrupt);
  ByteReader fields(data, msg::kPngIhdrCorrupt);
  const std::uint32_t width = fields.U32Be();
  const std::uint32_t height = fields.U32Be();
  if (width > kMaxSide || height > kMaxSide) throw PictureError(msg::kPngSizeExceeded);
  if (data[10] != 0) throw PictureError(msg::kPngUnknownCompression);
  if (data[12] > 1) throw PictureError(msg::kPngUnknownInterlace);
  png::Header header;
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  header.bitDepth = data[8];
  header.colorType = data[9];
  header.interlaced = data[12] == 1;
  // A picture without pixels, an impossible colour type or depth, or a filter method of
  // its own: the header itself is damaged.
  if (width == 0 || height == 0 || !ValidDepth(header.colorType, header.bitDepth) || data[11] != 0) {
    throw PictureError(msg::kPngIhdrCorrupt);
  }
  CheckPixelBudget(header.width, header.height, limits);
  return header;
}

// The palette and transparency chunks as read, before they are applied.
struct ColorChunks {
  std::vector<TRgb> palette;
  bool havePalette = false;
  std::vector<std::uint8_t> trns;
  bool haveTrns = false;
};

// Turns PLTE and tRNS into the conversion's colours and the picture's kind of transparency.
// A tRNS chunk that does not fit the picture (wrong length for grey or truecolour, more
// entries than the palette, none at all, or any on a picture with an alpha channel) is
// passed over, as decoders commonly do.
png::Colors ApplyColors(const png::Header& header, const ColorChunks& chunks) {
  png::Colors colors;
  const int maxIndex = 1 << std::min(header.bitDepth, 8);
  const std::size_t paletteCount = std::min(chunks.palette.size(), static_cast<std::size_t>(maxIndex));
  for (std::size_t i = 0; i < 256; ++i) colors.palette[i] = 0xFF000000u;
  for (std::size_t i = 0; i < paletteCount; ++i) {
    const TRgb c = chunks.palette[i];
    colors.palette[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  }
  const auto& trns = chunks.trns;
  switch (header.colorType) {
    case png::kGreyAlpha:
    case png::kRgba: colors.transparency = PngTransparency::Alpha; break;
    case png::kGrey:
    case png::kRgb: {
      const std::size_t samples = header.colorType == png::kGrey ? 1 : 3;
      if (!chunks.haveTrns || trns.size() != samples * 2) break;
      // Below 16 bits only the low bits of each value count.
      const std::uint16_t sampleMask = static_cast<std::uint16_t>((1u << header.bitDepth) - 1u);
      ByteReader keys(trns, msg::kPngInvalidPalette);
      for (std::size_t i = 0; i < samples; ++i) colors.key[i] = keys.U16Be() & sampleMask;
      colors.transparency = PngTransparency::SingleColor;
      break;
    }
    case png::kPalette: {
      if (!chunks.haveTrns || trns.empty() || trns.size() > paletteCount) break;
      int below = 0;
      for (std::size_t i = 0; i < trns.size(); ++i) {
        colors.palette[i] = (colors.palette[i] & 0x00FFFFFFu) | (std::uint32_t{trns[i]} << 24);
        if (trns[i] != 255) {
          ++below;
          colors.transparentIndex = static_cast<int>(i);
        }
      }
      // Kept on purpose: docs/behaviour.md#palette-one-entry
      if (below == 1) {
        colors.transparency = PngTransparency::SingleColor;
      } else {
        colors.transparency = PngTransparency::Alpha;
        colors.transparentIndex = -1;
      }
      break;
    }
  }
  return colors;
}

// The transparent colour as the bitmap records it, in 8 bits per sample.
TRgb TransparentColor(const png::Header& header, const png::Colors& colors) {
  if (colors.transparentIndex >= 0) {
    const std::uint32_t p = colors.palette[static_cast<std::size_t>(colors.transparentIndex)];
    return TRgb{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)};
  }
  auto to8 = [&](std::uint16_t v) -> std::uint8_t {
    switch (header.bitDepth) {
      case 1: return static_cast<std::uint8_t>(v * 255);
      case 2: return static_cast<std::uint8_t>(v * 85);
      case 4: return static_cast<std::uint8_t>(v * 17);
      case 16: return static_cast<std::uint8_t>(v >> 8);
      default: return static_cast<std::uint8_t>(v);
    }
  };
  if (header.colorType == png::kGrey) {
    const std::uint8_t g = to8(colors.key[0]);
    return TRgb{g, g, g};
  }
  return TRgb{to8(colors.key[0]), to8(colors.key[1]), to8(colors.key[2])};
}

void CheckSignature(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < sizeof png::kSignature ||
      std::memcmp(bytes.data(), png::kSignature, sizeof png::kSignature) != 0) {
    throw PictureError(msg::kPngInvalidHeader);
  }
}

}  // namespace

int png::Header::Channels() const {
  switch (colorType) {
    case kRgb: return 3;
    case kGreyAlpha: return 2;
    case kRgba: return 4;
    default: return 1;
  }
}

// What ReadPng checks first, on as much of it as the start holds: each fault found here is
// the one ReadPng would report for the whole file.
void png::CheckPngStart(std::span<const std::uint8_t> start, const ReadLimits& limits) {
  CheckSignature(start);
  ByteReader file(start, msg::kPngUnexpectedEnd);
  file.Skip(sizeof png::kSignature);
  if (file.Remaining() < 8) return;
  ByteReader peek = file;
  const std::uint32_t length = peek.U32Be();
  if (peek.U32Be() != kIhdr) throw PictureError(msg::kPngIhdrNotFirst);
  if (length > kMaxChunkLength) throw PictureError(msg::kPngCrcError);
  if (peek.Remaining() < std::size_t{length} + 4) return;
  ReadHeader(NextChunk(file, true, limits.checkPngCrc).data, limits);
}

// The checks run in file order, so each damage is reported where a reader first meets it:
// the signature, then per chunk its place (IHDR first), its length and CRC, then its content.
// The image data is decoded only after IEND, so a file that is damaged further on loads
// nothing.
png::Parsed png::ParsePng(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
  CheckSignature(bytes);
  ByteReader file(bytes, msg::kPngUnexpectedEnd);
  file.Skip(sizeof png::kSignature);

  png::Header header;
  ColorChunks colorChunks;
  png::ImageData imageData{bytes, 0, 0};
  bool haveIdat = false;
  bool idatRunEnded = false;
  for (bool first = true;; first = false) {
    const Chunk chunk = NextChunk(file, first, limits.checkPngCrc);
    if (haveIdat && chunk.type != kIdat) idatRunEnded = true;
    if (chunk.type == kIhdr) {
      if (!first) throw PictureError(msg::kPngIhdrCorrupt);  // a second header
      header = ReadHeader(chunk.data, limits);
    } else if (chunk.type == kPlte) {
      if (chunk.data.empty() || chunk.data.size() % 3 != 0 || chunk.data.size() > 256 * 3) {
        throw PictureError(msg::kPngInvalidPalette);
      }
      // Only a palette before the image data counts; grey pictures have no use for one.
      if (!haveIdat) {
        colorChunks.palette.clear();
        for (std::size_t i = 0; i < chunk.data.size(); i += 3) {
          colorChunks.palette.push_back(TRgb{chunk.data[i], chunk.data[i + 1], chunk.data[i + 2]});
        }
        colorChunks.havePalette = true;
      }
    } else if (chunk.type == kTrns) {
      if (chunk.data.size() > 256) throw PictureError(msg::kPngInvalidPalette);
      // A palette picture's tRNS belongs after its PLTE; any tRNS belongs before the image data.
      if (!haveIdat && (header.colorType != png::kPalette || colorChunks.havePalette)) {
        colorChunks.trns.assign(chunk.data.begin(), chunk.data.end());
        colorChunks.haveTrns = true;
      }
    } else if (chunk.type == kIdat) {
      if (!haveIdat) {
        haveIdat = true;
        imageData.firstIdat = chunk.offset;
      }
      // IDAT chunks after the run has been broken are passed over: the image must be
      // complete within the run.
      if (!idatRunEnded) imageData.sizeBytes += chunk.data.size();
    } else if (chunk.type == kIend) {
      break;
    } else if (IsCritical(chunk.type)) {
      throw PictureError(msg::kPngUnknownCritical);
    }
  }
  if (!haveIdat) throw PictureError(msg::kPngNoData);
  if (header.colorType == png::kPalette && !colorChunks.havePalette) throw PictureError(msg::kPngInvalidPalette);

  return Parsed{header, ApplyColors(header, colorChunks), imageData};
}

png::Decoded png::ReadPng(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
  const Parsed parsed = ParsePng(bytes, limits);
  const png::Header& header = parsed.header;
  const png::Colors& colors = parsed.colors;
  png::Decoded decoded = png::DecodeImage(header, colors, parsed.imageData, limits);
  if (colors.transparency == PngTransparency::SingleColor) {
    decoded.bitmap.SetTransparentColor(TransparentColor(header, colors));
  }
  decoded.transparency = colors.transparency;
  return decoded;
}

}  // namespace velmora::graphics
