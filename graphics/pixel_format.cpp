/*
 * Turns a bitmap's rows into packed colours and rewrites a bitmap in place in another pixel
 * format. ConvertPixelFormat tries the cheap ways first: nothing for an equal format, new row
 * sizes for a bitmap without pixels, a change of label between the 32-bit formats, and compaction
 * within the same memory from 32 to 24 bits. What remains is rewritten row by row: ReadRowColors
 * unpacks a row of the old pixels, and each colour is stored directly or as its nearest entry in
 * DefaultPalette. PackedPalette is built once per bitmap, before its rows are read.
 */
#include "pixel_format.h"

#include <algorithm>
#include <cstring>

namespace velmora::graphics {
namespace {

bool IsTrueColor32(TPixelFormat format) {
  return format == TPixelFormat::pf32bit || format == TPixelFormat::pfDevice;
}

// Squared distance over red, green and blue, at most 3 * 255 * 255 = 195075, so an int holds it.
// The strict comparison lets the lowest index win a tie. Against black and white, grey 128 is
// 49152 from black and 48387 from white, so it turns white; grey 127 turns black.
unsigned NearestIndex(const std::vector<TRgb>& palette, std::uint32_t bgr) {
  const TRgb c = UnpackBgr(bgr);
  unsigned best = 0;
  int bestDistance = INT32_MAX;
  for (unsigned i = 0; i < palette.size(); ++i) {
    const int dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

// 32 bits to 24 within the same memory: every byte moves to an offset at or before its
// own, so a forward pass never overwrites what it has still to read.
void Compact32To24InPlace(std::uint8_t* bytes, std::size_t rows, std::size_t oldStride, std::size_t newStride,
                          int width) {
  for (std::size_t line = 0; line < rows; ++line) {
    const std::uint8_t* in = bytes + line * oldStride;
    std::uint8_t* out = bytes + line * newStride;
    for (int x = 0; x < width; ++x) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      in += 4;
      out += 3;
    }
  }
}

}  // namespace

std::vector<std::uint32_t> PackedPalette(const TBitmap& bitmap) {
  // Always 256 entries, so an index from an 8-bit pixel stays inside the table even when the
  // bitmap's palette is shorter.
  std::vector<std::uint32_t> packed(256, 0);
  const auto& palette = bitmap.Palette();
  for (std::size_t i = 0; i < palette.size() && i < 256; ++i) packed[i] = PackBgr(palette[i]);
  return packed;
}

// out needs room for Width() colours. packedPalette is read only for indexed rows and must come
// from the same bitmap.
void ReadRowColors(const TBitmap& bitmap, int y, const std::vector<std::uint32_t>& packedPalette,
                   std::uint32_t* out) {
  const auto row = bitmap.Row(y);
  const int width = bitmap.Width();
  const int bits = BitsPerPixel(bitmap.PixelFormat());
  if (bits == 24) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &row[static_cast<std::size_t>(x) * 3];
      out[x] = PackBgr(p[2], p[1], p[0]);
    }
  } else if (bits == 32) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
      // The fourth byte is dropped: a packed colour has zero in its top byte.
      out[x] = PackBgr(p[2], p[1], p[0]);
    }
  } else {
    for (int x = 0; x < width; ++x) out[x] = packedPalette[IndexAt(row, bits, x)];
  }
}

std::vector<TRgb> DefaultPalette(TPixelFormat format) {
  std::vector<TRgb> palette;
  switch (format) {
    case TPixelFormat::pf1bit:
      palette = {{0, 0, 0}, {255, 255, 255}};
      break;
    case TPixelFormat::pf4bit:
      palette = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
                 {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                 {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
      break;
    case TPixelFormat::pf8bit:
      // Three bits of red, three of green, two of blue, each scaled to 0..255. Index 109 (binary
      // 011 011 01) gives 109, 109, 85.
      for (int i = 0; i < 256; ++i) {
        palette.push_back(TRgb{static_cast<std::uint8_t>((i >> 5) * 255 / 7),
                               static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7),
                               static_cast<std::uint8_t>((i & 3) * 255 / 3)});
      }
      break;
    default:
      break;
  }
  return palette;
}

void ConvertPixelFormat(TBitmap& bitmap, TPixelFormat format) {
  const TPixelFormat from = bitmap.format_;
  if (from == format) return;
  if (!bitmap.HasPixels()) {
    // No pixels to convert: the format and the row sizes change.
    const std::vector<TRgb> palette = IsIndexed(format) ? DefaultPalette(format) : std::vector<TRgb>{};
    bitmap.Reallocate(bitmap.width_, bitmap.height_, format, RowOrder::TopDown, std::nullopt);
    bitmap.palette_ = palette;
    return;
  }
  // Only the label changes. No pixel is written, so bitmaps sharing the store are unaffected.
  if (IsTrueColor32(from) && IsTrueColor32(format)) {
    bitmap.format_ = format;
    return;
  }
  // Compacting overwrites the store, so it must have no other owner; a shared one takes the
  // row-by-row path below.
  if (IsTrueColor32(from) && format == TPixelFormat::pf24bit && bitmap.store_.use_count() == 1) {
    const std::size_t oldStride = bitmap.strideBytes_;
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16.
    const std::size_t newStride = (static_cast<std::size_t>(bitmap.width_) * 24 + 31) / 32 * 4;
    Compact32To24InPlace(bitmap.store_->bytes.get(), static_cast<std::size_t>(bitmap.height_), oldStride,
                         newStride, bitmap.width_);
    bitmap.format_ = format;
    bitmap.strideBytes_ = newStride;
    bitmap.rowBytes_ = static_cast<std::size_t>(bitmap.width_) * 3;
    // The allocation itself stays as it is; only the recorded size shrinks.
    bitmap.store_->sizeBytes = newStride * static_cast<std::size_t>(bitmap.height_);
    return;
  }

  const TBitmap source = bitmap;  // shares the old pixels while the new ones are written
  const auto packed = PackedPalette(source);
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(source.Width()));
  // Rows have to start as zeros, because the 4-bit and 1-bit cases below OR their indices in.
  bitmap.Reallocate(source.Width(), source.Height(), format, RowOrder::TopDown, std::uint8_t{0});
  const int bits = BitsPerPixel(format);
  std::vector<TRgb> palette = IsIndexed(format) ? DefaultPalette(format) : std::vector<TRgb>{};
  for (int y = 0; y < source.Height(); ++y) {
    ReadRowColors(source, y, packed, colors.data());
    auto out = bitmap.MutableRow(y);
    for (int x = 0; x < source.Width(); ++x) {
      const std::uint32_t c = colors[static_cast<std::size_t>(x)];
      switch (bits) {
        case 24: {
          std::uint8_t* p = &out[static_cast<std::size_t>(x) * 3];
          p[0] = static_cast<std::uint8_t>(c);
          p[1] = static_cast<std::uint8_t>(c >> 8);
          p[2] = static_cast<std::uint8_t>(c >> 16);
          break;
        }
        case 32:
          std::memcpy(&out[static_cast<std::size_t>(x) * 4], &c, 4);
          break;
        case 8:
          out[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(NearestIndex(palette, c));
          break;
        case 4:
          // The even pixel of a pair takes the high half of the byte: x = 5 goes to the low half
          // of byte 2.
          out[static_cast<std::size_t>(x) >> 1] |=
              static_cast<std::uint8_t>(NearestIndex(palette, c) << ((x & 1) ? 0 : 4));
          break;
        case 1:
          // The leftmost pixel takes the highest bit: x = 10 goes to byte 1, shifted by 5.
          out[static_cast<std::size_t>(x) >> 3] |= static_cast<std::uint8_t>(NearestIndex(palette, c) << (7 - (x & 7)));
          break;
      }
    }
  }
  bitmap.palette_ = std::move(palette);
  bitmap.transparentColor_ = source.transparentColor_;
}

}  // namespace velmora::graphics
