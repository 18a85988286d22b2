/*
 * Keeps a bitmap's pixels in one shared block and resizes, converts and feeds them out from there.
 * Reallocate sets the storage together with the size, format and stride that describe it, and
 * resizing and most conversions go through it. Copies share a block, so code about to write calls
 * Detach first, or has just made a new block, or has checked that it is the sole owner. Reading
 * goes through Row, which hides the row order, and colours travel between formats as packed values
 * with blue in the low byte.
 */
#include "graphics/core/bitmap.h"

#include <algorithm>
#include <cstring>

#include "graphics/core/limits.h"
#include "graphics/core/memory_policy.h"

namespace velmora::graphics {
namespace {

bool IsTrueColor32(TPixelFormat format) { return format == TPixelFormat::pf32bit || format == TPixelFormat::pfDevice; }

// Compares squared distances in red, green and blue. The test is strict, so the lowest index wins
// a tie, and an empty palette gives 0. The largest distance, 3 * 255 * 255 = 195075, fits an int.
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
      // The fourth byte is dropped. Pixel 1 of the first row is read from offsets 4 to 6 and
      // written to 3 to 5, so the copy must run from left to right and from the first line down.
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      in += 4;
      out += 3;
    }
  }
}

}  // namespace

std::span<const std::uint8_t> TBitmap::Row(int y) const {
  const std::size_t line =
      order_ == RowOrder::BottomUp ? static_cast<std::size_t>(height_ - 1 - y) : static_cast<std::size_t>(y);
  return {store_->bytes + line * strideBytes_, rowBytes_};
}

std::span<std::uint8_t> TBitmap::MutableRow(int y) {
  // Detach may replace the block, so it has to come before the address is taken. A span kept while
  // the bitmap is copied would write into the copy as well.
  Detach();
  const std::size_t line =
      order_ == RowOrder::BottomUp ? static_cast<std::size_t>(height_ - 1 - y) : static_cast<std::size_t>(y);
  return {store_->bytes + line * strideBytes_, rowBytes_};
}

std::span<std::uint8_t> TBitmap::MutableBits() {
  if (!store_) return {};
  Detach();
  return {store_->bytes, store_->sizeBytes};
}

TBitmap::PixelStore::PixelStore(std::size_t size, const std::shared_ptr<PixelArena>& from)
    : sizeBytes(size), allocatedBytes(size) {
  // Take may give null, and the block then comes from AllocateBlock. The arena is recorded only
  // when it supplied the bytes, which is how the destructor knows whether to free them.
  if (from) bytes = from->Take(size);
  if (bytes) {
    arena = from;
  } else {
    bytes = static_cast<std::uint8_t*>(AllocateBlock(size));
  }
}

TBitmap::PixelStore::~PixelStore() {
  // The size must be the allocated one, because sizeBytes shrinks when 32-bit pixels are compacted
  // to 24.
  if (!arena) FreeBlock(bytes, allocatedBytes);
}

void TBitmap::ClearRowPadding() {
  if (!store_ || strideBytes_ == rowBytes_) return;
  Detach();
  // Steps from the end of one row to the end of the next. Three 24-bit pixels take 9 bytes of a
  // 12-byte stride, so bytes 9 to 11 are cleared, then 21 to 23.
  for (std::size_t at = rowBytes_; at < store_->sizeBytes; at += strideBytes_) {
    std::memset(store_->bytes + at, 0, strideBytes_ - rowBytes_);
  }
}

void TBitmap::Detach() {
  if (!store_ || store_.use_count() == 1) return;
  // The other owners keep the old block, and the copy comes from this bitmap's own arena if it has
  // one.
  auto copy = std::make_shared<PixelStore>(store_->sizeBytes, arena_);
  std::memcpy(copy->bytes, store_->bytes, store_->sizeBytes);
  store_ = std::move(copy);
}

void TBitmap::Reallocate(int width, int height, TPixelFormat format, RowOrder order, std::optional<std::uint8_t> fill) {
  // Ten 24-bit pixels are 240 bits: 30 bytes of pixels, and (240 + 31) / 32 * 4 = 32 bytes of
  // stride.
  const auto bits = CheckedMul(static_cast<std::size_t>(std::max(width, 0)), BitsPerPixel(format));
  const std::size_t rowBytes = (bits + 7) / 8;
  const std::size_t strideBytes = CheckedAdd(bits, 31) / 32 * 4;
  std::shared_ptr<PixelStore> store;
  if (width > 0 && height > 0) {
    CheckPixelBudget(width, height, Limits());
    store = std::make_shared<PixelStore>(CheckedMul(strideBytes, static_cast<std::size_t>(height)), arena_);
    if (fill) std::memset(store->bytes, *fill, store->sizeBytes);
  }
  // Members change only from here on, so a failed budget check or allocation above leaves the
  // bitmap as it was. With a side of 0 the store is null but the sizes are still recorded.
  store_ = std::move(store);
  width_ = width;
  height_ = height;
  format_ = format;
  order_ = order;
  rowBytes_ = rowBytes;
  strideBytes_ = strideBytes;
}

void TBitmap::AllocateUninitialised(int width, int height, TPixelFormat format, RowOrder order) {
  transparentColor_.reset();
  Reallocate(width, height, format, order, std::nullopt);
}

void TBitmap::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  // Shares the old block, keeping it alive after Reallocate lets go of it.
  const TBitmap old = *this;
  // A device bitmap is white when it first gets pixels; the others start black.
  const std::uint8_t fill = format_ == TPixelFormat::pfDevice ? 0xFF : 0x00;
  Reallocate(width, height, format_, RowOrder::TopDown, fill);
  if (!store_ || !old.store_) return;
  const int keepRows = std::min(height, old.height_);
  const std::size_t keepBytes = std::min(rowBytes_, old.rowBytes_);
  for (int y = 0; y < keepRows; ++y) {
    // Row finds the old line in either order, while the new storage is top-down, so line y is
    // simply y strides in.
    std::memcpy(store_->bytes + static_cast<std::size_t>(y) * strideBytes_, old.Row(y).data(), keepBytes);
  }
}

void TBitmap::SetWidth(int width) { Resize(std::max(width, 0), height_); }
void TBitmap::SetHeight(int height) { Resize(width_, std::max(height, 0)); }
void TBitmap::SetSize(int width, int height) { Resize(std::max(width, 0), std::max(height, 0)); }

void TBitmap::SetPalette(std::vector<TRgb> palette) { palette_ = std::move(palette); }

void TBitmap::SetPixelFormat(TPixelFormat format) { ConvertPixels(format); }

std::vector<std::uint32_t> PackedPalette(const TBitmap& bitmap) {
  std::vector<std::uint32_t> packed(256, 0);
  const auto& palette = bitmap.Palette();
  // Entries past 256 are ignored; the fixed size lets 8-bit indices be looked up without a check.
  for (std::size_t i = 0; i < palette.size() && i < 256; ++i) packed[i] = PackBgr(palette[i]);
  return packed;
}

// The caller provides room for Width() values in out. The packed palette is read only for indexed
// rows.
void ReadRowColors(const TBitmap& bitmap, int y, const std::vector<std::uint32_t>& packedPalette, std::uint32_t* out) {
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
      out[x] = PackBgr(p[2], p[1], p[0]);
    }
  } else {
    for (int x = 0; x < width; ++x) out[x] = packedPalette[IndexAt(row, bits, x)];
  }
}

RowShape TBitmap::Shape() const {
  RowShape shape;
  shape.width = width_;
  shape.height = height_;
  const int bits = BitsPerPixel(format_);
  // Indexed formats also report 3, since FeedRows expands their rows to three bytes a pixel.
  shape.bytesPerPixel = bits == 32 ? 4 : 3;
  if (bits == 1) {
    const std::vector<std::uint32_t> palette = PackedPalette(*this);
    shape.bits = true;
    shape.bitColors[0] = palette[0];
    shape.bitColors[1] = palette[1];
  }
  return shape;
}

// True-colour rows go out as they lie in memory; indexed ones are expanded to colours a row
// at a time.
void TBitmap::FeedRows(RowFeed& feed) const {
  if (!HasPixels()) return;
  const int bits = BitsPerPixel(format_);
  const bool indexed = bits <= 8;
  const std::vector<std::uint32_t> palette = indexed ? PackedPalette(*this) : std::vector<std::uint32_t>{};
  std::vector<std::uint8_t> colors(indexed ? static_cast<std::size_t>(width_) * 3 : 0);
  const int last = std::min(feed.LastWantedRow(), height_ - 1);
  for (int y = 0; y <= last; ++y) {
    if (!feed.Wants(y)) continue;
    PictureRow row{y, Row(y), {}, {}};
    if (indexed) {
      for (int x = 0; x < width_; ++x) {
        const std::uint32_t c = palette[IndexAt(row.pixels, bits, x)];
        colors[static_cast<std::size_t>(x) * 3 + 0] = static_cast<std::uint8_t>(c);
        colors[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
        colors[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(c >> 16);
      }
      // The bits must be taken before pixels is pointed at colors. A width of 10 gives (10 + 7) /
      // 8 = 2 bytes.
      if (bits == 1) row.bits = row.pixels.first((static_cast<std::size_t>(width_) + 7) / 8);
      row.pixels = colors;
    }
    // The colors buffer is reused for the next row, so what the feed receives holds only during
    // this call.
    feed.Deliver(row);
  }
}

// Tries the cheap ways first: no pixels, a change of name between the two 32-bit formats, then
// compaction in place. Everything else is rewritten pixel by pixel into new top-down storage.
void TBitmap::ConvertPixels(TPixelFormat format) {
  const TPixelFormat from = format_;
  if (from == format) return;
  if (!HasPixels()) {
    // No pixels to convert: the format and the row sizes change.
    const std::vector<TRgb> palette = IsIndexed(format) ? DefaultPalette(format) : std::vector<TRgb>{};
    Reallocate(width_, height_, format, RowOrder::TopDown, std::nullopt);
    palette_ = palette;
    return;
  }
  if (IsTrueColor32(from) && IsTrueColor32(format)) {
    format_ = format;
    return;
  }
  // Compaction overwrites the block, so it needs a sole owner; shared pixels take the general path
  // below. The row order stays as it was.
  if (IsTrueColor32(from) && format == TPixelFormat::pf24bit && store_.use_count() == 1) {
    const std::size_t oldStride = strideBytes_;
    const std::size_t newStride = (static_cast<std::size_t>(width_) * 24 + 31) / 32 * 4;
    Compact32To24InPlace(store_->bytes, static_cast<std::size_t>(height_), oldStride, newStride, width_);
    format_ = format;
    strideBytes_ = newStride;
    rowBytes_ = static_cast<std::size_t>(width_) * 3;
    // Width 5 goes from a stride of 20 to 16. The size must follow, since Detach, MutableBits and
    // ClearRowPadding rely on it.
    store_->sizeBytes = newStride * static_cast<std::size_t>(height_);
    return;
  }

  const TBitmap source = *this;  // shares the old pixels while the new ones are written
  const auto packed = PackedPalette(source);
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(source.Width()));
  // The zero fill is needed: the 4-bit and 1-bit cases below OR their indices into the bytes.
  Reallocate(source.Width(), source.Height(), format, RowOrder::TopDown, std::uint8_t{0});
  const int bits = BitsPerPixel(format);
  std::vector<TRgb> palette = IsIndexed(format) ? DefaultPalette(format) : std::vector<TRgb>{};
  for (int y = 0; y < source.Height(); ++y) {
    ReadRowColors(source, y, packed, colors.data());
    auto out = MutableRow(y);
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
        case 32: std::memcpy(&out[static_cast<std::size_t>(x) * 4], &c, 4); break;
        case 8: out[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(NearestIndex(palette, c)); break;
        case 4:
          // An even x goes to the high half of the byte: x 4 and x 5 share byte 2, shifted by 4
          // and by 0.
          out[static_cast<std::size_t>(x) >> 1] |=
              static_cast<std::uint8_t>(NearestIndex(palette, c) << ((x & 1) ? 0 : 4));
          break;
        case 1:
          // The leftmost pixel takes the top bit: x 10 lands in byte 1, shifted by 7 - 2 = 5.
          out[static_cast<std::size_t>(x) >> 3] |= static_cast<std::uint8_t>(NearestIndex(palette, c) << (7 - (x & 7)));
          break;
      }
    }
  }
  palette_ = std::move(palette);
  transparentColor_ = source.transparentColor_;
}

}  // namespace velmora::graphics
