// The pixel array of a BMP file: uncompressed rows, masked words and run-length codes.
#include <algorithm>
#include <cstring>

#include "graphics/bmp/bmp_pixel_reader.h"
#include "graphics/core/byte_reader.h"
#include "graphics/core/messages.h"

namespace velmora::graphics::bmp {
namespace {

// Scales one channel's value to 8 bits with rounding. Channels of up to 16 bits (every 16-bit
// picture and the usual 32-bit ones) go through a table built once; wider ones divide.
class ChannelScaler {
 public:
  explicit ChannelScaler(const ChannelMask& channel) : channel_(channel) {
    if (channel.maxValue != 0 && channel.maxValue <= 0xFFFF) {
      table_.resize(std::size_t{channel.maxValue} + 1);
      for (std::uint32_t v = 0; v <= channel.maxValue; ++v) table_[v] = Scale(v);
    }
  }
  std::uint8_t operator()(std::uint32_t word) const {
    if (channel_.maxValue == 0) return 0;
    const std::uint32_t v = (word & channel_.mask) >> channel_.shift;
    return table_.empty() ? Scale(v) : table_[v];
  }

 private:
  std::uint8_t Scale(std::uint32_t v) const {
    const std::uint64_t max = channel_.maxValue;
    return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max / 2) / max);
  }
  ChannelMask channel_;
  std::vector<std::uint8_t> table_;
};

// Rows are stored in the file's order (the picture was allocated with the file's row order),
// so file row r is storage line r in both directions.
std::uint8_t* StorageLine(TBitmap& out, int r) {
  return out.MutableBits().data() + static_cast<std::size_t>(r) * out.StrideBytes();
}

template <int kWordBytes>
void DecodeMasked(const Layout& layout, ByteReader& pixels, TBitmap& out) {
  const ChannelScaler red(layout.channels[0]), green(layout.channels[1]), blue(layout.channels[2]);
  constexpr int kOutBytes = kWordBytes == 2 ? 3 : 4;  // 16-bit pictures become 24-bit ones
  for (int r = 0; r < layout.height; ++r) {
    const std::uint8_t* in = pixels.Bytes(layout.fileStrideBytes).data();
    std::uint8_t* line = StorageLine(out, r);
    for (int x = 0; x < layout.width; ++x, in += kWordBytes) {
      const std::uint32_t word = kWordBytes == 4 ? LoadU32Le(in) : LoadU16Le(in);
      std::uint8_t* px = line + static_cast<std::size_t>(x) * kOutBytes;
      px[0] = blue(word);
      px[1] = green(word);
      px[2] = red(word);
      if constexpr (kOutBytes == 4) px[3] = 0;
    }
  }
}

void DecodeIndexed2(const Layout& layout, ByteReader& pixels, TBitmap& out) {
  for (int r = 0; r < layout.height; ++r) {
    const auto in = pixels.Bytes(layout.fileStrideBytes);
    std::uint8_t* line = StorageLine(out, r);
    std::memset(line, 0, out.StrideBytes());
    for (int x = 0; x < layout.width; ++x) {
      const unsigned index = (in[static_cast<std::size_t>(x) >> 2] >> (6 - 2 * (x & 3))) & 3u;
      line[x >> 1] |= static_cast<std::uint8_t>(index << ((x & 1) ? 0 : 4));
    }
  }
}

// Writes decoded runs into a picture that starts as index 0 (black for RLE24). Pixels right of
// the row's end are dropped; a row above the top ends the picture.
class RunWriter {
 public:
  RunWriter(TBitmap& out, int bitsPerPixel) : out_(out), bits_(bitsPerPixel) {
    auto all = out.MutableBits();
    std::memset(all.data(), 0, all.size());
    line_ = all.data();
  }
  bool Done() const { return y_ >= out_.Height(); }
  bool RowFull() const { return x_ >= out_.Width(); }
  void Put(std::uint32_t value) {
    if (x_ < out_.Width()) {
      const std::size_t x = static_cast<std::size_t>(x_);
      switch (bits_) {
        case 4: {
          const int shift = (x & 1) ? 0 : 4;
          line_[x >> 1] = static_cast<std::uint8_t>((line_[x >> 1] & ~(0x0F << shift)) | ((value & 0x0F) << shift));
          break;
        }
        case 8: line_[x] = static_cast<std::uint8_t>(value); break;
        default:
          line_[3 * x] = static_cast<std::uint8_t>(value);
          line_[3 * x + 1] = static_cast<std::uint8_t>(value >> 8);
          line_[3 * x + 2] = static_cast<std::uint8_t>(value >> 16);
      }
    }
    Advance(1);
  }
  void NextRows(int n) {
    y_ += n;
    x_ = 0;
    if (!Done()) line_ = StorageLine(out_, y_);
  }
  // Moves right and up from the current pixel; the column is kept across rows.
  void Delta(int dx, int dy) {
    const int x = x_;
    if (dy > 0) NextRows(dy);
    MoveTo(std::int64_t{x} + dx);
  }

 private:
  // x stops at the row's end, so a long stream of runs cannot overflow it.
  void MoveTo(std::int64_t x) { x_ = static_cast<int>(std::min<std::int64_t>(x, out_.Width())); }
  void Advance(int n) { MoveTo(std::int64_t{x_} + n); }

  TBitmap& out_;
  int bits_;
  std::uint8_t* line_;
  int x_ = 0;
  int y_ = 0;  // rows counted from the bottom, as the codes count them
};

// Run-length codes: a count with a colour, or 0 and an escape (end of line, end of bitmap,
// delta, or a count of literal pixels padded to a whole 16-bit word). A stream that ends
// before its end-of-bitmap code keeps what it has drawn. Every code reads at least two bytes,
// so the loop ends with the data.
void DecodeRle(const Layout& layout, std::span<const std::uint8_t> data, TBitmap& out) {
  const int bits = layout.encoding == PixelEncoding::Rle4 ? 4 : layout.encoding == PixelEncoding::Rle8 ? 8 : 24;
  const std::size_t pixelBytes = bits == 24 ? 3 : 1;
  RunWriter writer(out, bits);
  ByteReader in(data, msg::kStreamReadError);
  auto readColour = [&](std::uint8_t first) -> std::uint32_t {
    if (bits != 24) return first;
    const auto rest = in.Bytes(2);
    return std::uint32_t{first} | (std::uint32_t{rest[0]} << 8) | (std::uint32_t{rest[1]} << 16);
  };
  while (!writer.Done() && in.Remaining() >= 2) {
    const int count = in.U8();
    const std::uint8_t code = in.U8();
    if (count > 0) {
      if (bits == 24 && in.Remaining() < 2) break;
      const std::uint32_t colour = readColour(code);
      for (int i = 0; i < count && !writer.RowFull(); ++i) {
        writer.Put(bits == 4 ? ((i & 1) ? colour & 0x0F : colour >> 4) : colour);
      }
      continue;
    }
    if (code == 0) {
      writer.NextRows(1);
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      if (in.Remaining() < 2) break;
      const int dx = in.U8();
      const int dy = in.U8();
      writer.Delta(dx, dy);
    } else {
      const std::size_t literalBytes = bits == 4 ? (std::size_t{code} + 1) / 2 : code * pixelBytes;
      const auto literal = in.Bytes(std::min(literalBytes, in.Remaining()));
      for (int i = 0; i < code && !writer.RowFull(); ++i) {
        const std::size_t at = bits == 4 ? static_cast<std::size_t>(i) / 2 : i * pixelBytes;
        if (at + pixelBytes > literal.size()) return;
        std::uint32_t value = literal[at];
        if (bits == 4) value = (i & 1) ? value & 0x0F : value >> 4;
        if (bits == 24) value |= (std::uint32_t{literal[at + 1]} << 8) | (std::uint32_t{literal[at + 2]} << 16);
        writer.Put(value);
      }
      if ((literalBytes & 1) && in.Remaining() > 0) in.Skip(1);
    }
  }
}

}  // namespace

void AllocatePicture(const Layout& layout, TBitmap& out) {
  out.SetPalette(layout.palette);
  out.AllocateUninitialised(layout.width, layout.height, layout.format, layout.order);
}

void DecodePixels(const Layout& layout, std::span<const std::uint8_t> pixels, TBitmap& out) {
  AllocatePicture(layout, out);
  ByteReader in(pixels, msg::kStreamReadError);
  switch (layout.encoding) {
    case PixelEncoding::Direct: {
      const auto bits = out.MutableBits();
      std::memcpy(bits.data(), in.Bytes(bits.size()).data(), bits.size());
      break;
    }
    case PixelEncoding::Indexed2: DecodeIndexed2(layout, in, out); break;
    case PixelEncoding::Masked16:
      out.ClearRowPadding();
      DecodeMasked<2>(layout, in, out);
      break;
    case PixelEncoding::Masked32: DecodeMasked<4>(layout, in, out); break;  // 4-byte pixels: no padding
    case PixelEncoding::Rle4:
    case PixelEncoding::Rle8:
    case PixelEncoding::Rle24: DecodeRle(layout, pixels, out); break;
  }
}

}  // namespace velmora::graphics::bmp
