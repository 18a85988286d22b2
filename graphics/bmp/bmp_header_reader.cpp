// The headers of a BMP file: file header, one of the info header kinds, masks and colour table.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "graphics/bmp/bmp_header_reader.h"
#include "graphics/core/byte_reader.h"
#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics::bmp {
namespace {

// Info header sizes this reader knows. 16 and 64 are the two forms of the second OS/2 header;
// a 40-byte OS/2 header cannot be told from the Windows one and is read as that.
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kOs2ShortHeader = 16;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV2Header = 52;  // adds the red, green and blue masks
constexpr std::uint32_t kV3Header = 56;  // adds the alpha mask
constexpr std::uint32_t kOs2Header = 64;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;

// Compression codes. 3 and 4 mean something else in an OS/2 header: Huffman 1D and RLE24.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kOs2Rle24 = 4;
constexpr std::uint32_t kAlphaBitfields = 6;

[[noreturn]] void Invalid() { throw PictureError(msg::kBitmapInvalid); }
[[noreturn]] void ShortFile() { throw PictureError(msg::kStreamReadError); }

bool IsKnownHeaderSize(std::uint32_t size) {
  switch (size) {
    case kCoreHeader:
    case kOs2ShortHeader:
    case kInfoHeader:
    case kV2Header:
    case kV3Header:
    case kOs2Header:
    case kV4Header:
    case kV5Header: return true;
    default: return false;
  }
}

ChannelMask MakeChannel(std::uint32_t mask) {
  ChannelMask channel;
  if (mask == 0) return channel;
  channel.mask = mask;
  channel.shift = std::countr_zero(mask);
  channel.maxValue = mask >> channel.shift;
  return channel;
}

struct InfoFields {
  std::uint32_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t coloursUsed = 0;
  std::array<std::uint32_t, 3> masks{};
  bool masksInHeader = false;
};

InfoFields ReadInfoHeader(ByteReader& file) {
  InfoFields info;
  info.headerSize = file.U32Le();
  if (!IsKnownHeaderSize(info.headerSize)) Invalid();
  ByteReader header = file.Take(info.headerSize - 4, msg::kStreamReadError);
  if (info.headerSize == kCoreHeader) {
    info.width = header.U16Le();
    info.height = header.U16Le();
    info.planes = header.U16Le();
    info.bitCount = header.U16Le();
    return info;
  }
  info.width = header.I32Le();
  info.height = header.I32Le();
  info.planes = header.U16Le();
  info.bitCount = header.U16Le();
  if (info.headerSize == kOs2ShortHeader) return info;
  info.compression = header.U32Le();
  header.Skip(12);  // image size, pixels per metre: the image size is often wrong and never needed
  info.coloursUsed = header.U32Le();
  header.Skip(4);  // important colours
  if (info.headerSize >= kV2Header && info.headerSize != kOs2Header) {
    for (auto& mask : info.masks) mask = header.U32Le();
    info.masksInHeader = true;
  }
  return info;
}

// Picks the pixel encoding and the picture's format, or rejects a bit count and compression
// that do not go together.
void ChooseEncoding(const InfoFields& info, Layout& layout) {
  const bool os2 =
      info.headerSize == kCoreHeader || info.headerSize == kOs2ShortHeader || info.headerSize == kOs2Header;
  const int bits = info.bitCount;
  switch (info.compression) {
    case kRgb:
      switch (bits) {
        case 1: layout.format = TPixelFormat::pf1bit; break;
        case 2:
          layout.format = TPixelFormat::pf4bit;
          layout.encoding = PixelEncoding::Indexed2;
          return;
        case 4: layout.format = TPixelFormat::pf4bit; break;
        case 8: layout.format = TPixelFormat::pf8bit; break;
        case 16:
          layout.format = TPixelFormat::pf24bit;
          layout.encoding = PixelEncoding::Masked16;
          return;
        case 24: layout.format = TPixelFormat::pf24bit; break;
        case 32: layout.format = TPixelFormat::pf32bit; break;
        default: Invalid();
      }
      layout.encoding = PixelEncoding::Direct;
      return;
    case kRle8:
      if (bits != 8) Invalid();
      layout.format = TPixelFormat::pf8bit;
      layout.encoding = PixelEncoding::Rle8;
      return;
    case kRle4:
      if (bits != 4) Invalid();
      layout.format = TPixelFormat::pf4bit;
      layout.encoding = PixelEncoding::Rle4;
      return;
    case kBitfields:
    case kAlphaBitfields:
      if (os2) Invalid();  // Huffman 1D in an OS/2 header; no alpha bit fields there
      if (bits == 16) {
        layout.format = TPixelFormat::pf24bit;
        layout.encoding = PixelEncoding::Masked16;
      } else if (bits == 32) {
        layout.format = TPixelFormat::pf32bit;
        layout.encoding = PixelEncoding::Masked32;
      } else {
        Invalid();
      }
      return;
    case kOs2Rle24:  // an embedded JPEG picture in a Windows header
      if (!os2 || bits != 24) Invalid();
      layout.format = TPixelFormat::pf24bit;
      layout.encoding = PixelEncoding::Rle24;
      return;
    default: Invalid();
  }
}

bool IsCompressed(PixelEncoding encoding) {
  return encoding == PixelEncoding::Rle4 || encoding == PixelEncoding::Rle8 || encoding == PixelEncoding::Rle24;
}

}  // namespace

Layout ParseHeaders(std::span<const std::uint8_t> head, std::uint64_t fileSize, const ReadLimits& limits) {
  ByteReader file(head, msg::kStreamReadError);
  const auto signature = file.Bytes(2);
  if (signature[0] != 'B' || signature[1] != 'M') Invalid();
  file.Skip(8);  // file size (often wrong) and two reserved words
  const std::uint64_t pixelOffset = file.U32Le();
  const InfoFields info = ReadInfoHeader(file);
  if (info.planes != 1) Invalid();

  Layout layout;
  layout.bitCount = info.bitCount;
  ChooseEncoding(info, layout);

  if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN) Invalid();
  layout.width = static_cast<int>(info.width);
  if (info.height < 0) {
    // A top-down picture cannot be compressed: its run codes count rows from the bottom.
    if (IsCompressed(layout.encoding)) Invalid();
    layout.height = static_cast<int>(-info.height);
    layout.order = RowOrder::TopDown;
  } else {
    layout.height = static_cast<int>(info.height);
    layout.order = RowOrder::BottomUp;
  }

  if (layout.encoding == PixelEncoding::Masked16 || layout.encoding == PixelEncoding::Masked32) {
    std::array<std::uint32_t, 3> masks{};
    if (info.compression == kRgb) {
      masks = {0x7C00, 0x03E0, 0x001F};  // 5-5-5, the one 16-bit layout without masks
    } else if (info.masksInHeader) {
      masks = info.masks;
    } else {
      for (auto& mask : masks) mask = file.U32Le();
      if (info.compression == kAlphaBitfields) file.Skip(4);
    }
    for (std::size_t c = 0; c < 3; ++c) layout.channels[c] = MakeChannel(masks[c]);
  }

  const std::uint64_t headersEnd = file.Position();
  if (pixelOffset < headersEnd) Invalid();
  if (pixelOffset > fileSize) ShortFile();

  // Kept on purpose: docs/behaviour.md#lenient-readers
  // The colour table lies between the headers and the pixels. It may hold fewer colours than
  // the bit count allows or than the header claims; the missing ones read as black.
  if (layout.bitCount <= 8) {
    const std::uint64_t entryBytes = info.headerSize == kCoreHeader ? 3 : 4;
    std::uint64_t colours = std::uint64_t{1} << layout.bitCount;
    if (info.coloursUsed != 0) colours = std::min<std::uint64_t>(colours, info.coloursUsed);
    colours = std::min(colours, (pixelOffset - headersEnd) / entryBytes);
    layout.palette.resize(static_cast<std::size_t>(colours));
    for (TRgb& colour : layout.palette) {
      colour.b = file.U8();
      colour.g = file.U8();
      colour.r = file.U8();
      if (entryBytes == 4) file.Skip(1);
    }
  }

  layout.pixelOffset = pixelOffset;
  const std::uint64_t available = fileSize - pixelOffset;
  layout.fileStrideBytes = static_cast<std::size_t>((std::uint64_t(layout.width) * layout.bitCount + 31) / 32 * 4);
  if (IsCompressed(layout.encoding)) {
    // Runs and skips can fill any area from a few bytes, so only the pixel budget bounds it.
    layout.pixelBytes = available;
  } else {
    // Compared by division: stride x height may not fit in 64 bits.
    if (std::uint64_t(layout.height) > available / layout.fileStrideBytes) ShortFile();
    layout.pixelBytes = std::uint64_t(layout.height) * layout.fileStrideBytes;
  }
  CheckPixelBudget(layout.width, layout.height, limits);
  return layout;
}

}  // namespace velmora::graphics::bmp
