// The picture layer's raster picture.
//
// Pixel memory is laid out as a device-independent bitmap: rows padded to 4 bytes,
// top-down or bottom-up, blue-green-red byte order, palette indices packed with the
// leftmost pixel in the high bits. Storage is shared copy-on-write between bitmaps,
// so Assign and copies never duplicate a large picture until one side writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "graphics/core/canvas.h"
#include "graphics/core/graphic.h"
#include "graphics/core/pixel_arena.h"
#include "graphics/core/pixel_format.h"
#include "graphics/core/rect.h"

namespace velmora::graphics {

class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  // Copies share the pixels until one of them writes.
  TBitmap(const TBitmap&) = default;
  TBitmap& operator=(const TBitmap&) = default;
  TBitmap(TBitmap&&) noexcept = default;
  TBitmap& operator=(TBitmap&&) noexcept = default;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // A side set while the other is 0 reads back as set, and the bitmap has no pixels yet.
  // Once both sides are above 0 the bitmap has pixels: what it held stays in the part that
  // is kept, new pixels are white in pfDevice and black in the other formats.
  void SetWidth(int width);
  void SetHeight(int height);
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels in place. To an indexed format the colours go to the nearest
  // entry of a fixed palette (black and white; the 16 VGA colours; 3-3-2 levels).
  void SetPixelFormat(TPixelFormat format);

  const std::vector<TRgb>& Palette() const { return palette_; }
  void SetPalette(std::vector<TRgb> palette);

  // A bitmap made from a picture with one transparent colour records that colour.
  std::optional<TRgb> TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(std::optional<TRgb> color) { transparentColor_ = color; }

  // New pixels of this bitmap (and of its copies) come from the arena while it has room.
  void SetPixelArena(std::shared_ptr<PixelArena> arena) { arena_ = std::move(arena); }

  bool HasPixels() const { return store_ != nullptr; }
  bool SharesPixelsWith(const TBitmap& other) const { return store_ && store_ == other.store_; }

  // Row y (0 is the top row): the row's pixel bytes without the padding.
  std::span<const std::uint8_t> Row(int y) const;
  std::span<std::uint8_t> MutableRow(int y);
  std::size_t RowBytes() const { return rowBytes_; }
  std::size_t StrideBytes() const { return strideBytes_; }
  RowOrder Order() const { return order_; }

  // New pixel storage whose bytes the caller fills in every row (readers). Checks the
  // bitmap's pixel budget (Limits().maxPixels) first, as every allocation does. The palette
  // is kept; the transparent colour is cleared.
  void AllocateUninitialised(int width, int height, TPixelFormat format, RowOrder order = RowOrder::TopDown);
  // The whole storage in memory order, padding included (readers that read rows in bulk).
  std::span<std::uint8_t> MutableBits();
  // Zeroes the bytes after each row's pixels, up to the 4-byte boundary: a reader that writes
  // only the pixels of every row leaves no undefined byte in the storage.
  void ClearRowPadding();

  // Shares the other bitmap's pixels, size, format, palette and transparent colour; the
  // bitmap keeps its own limits.
  void Assign(const TBitmap& source) { *this = source; }
  // Converts a picture into this bitmap.
  void Assign(const TGraphic& source) { source.AssignTo(*this); }
  // The same from a picture that is no longer needed, which may give its pixels away.
  void Assign(TGraphic&& source) { source.MoveTo(*this); }
  TCanvas Canvas() { return TCanvas(*this); }

  // Reads a BMP file.
  void LoadFromFile(const std::string& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  void AssignTo(TBitmap& dest) const override { dest.Assign(*this); }
  // Every pixel's colour, three bytes (four, the fourth meaning nothing, in 32 bits); a 1-bit
  // bitmap gives its bits too.
  RowShape Shape() const override;
  void FeedRows(RowFeed& feed) const override;

 private:
  // Uninitialised pixel memory from the arena, when there is one with room, or from the memory
  // policy, written once by whoever fills it.
  struct PixelStore {
    PixelStore(std::size_t size, const std::shared_ptr<PixelArena>& from);
    ~PixelStore();
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;
    std::uint8_t* bytes = nullptr;
    std::size_t sizeBytes = 0;  // what the pixels use; less than allocated after 32 -> 24 bits
    std::size_t allocatedBytes = 0;
    std::shared_ptr<PixelArena> arena;  // holding the bytes, which go with it
  };

  // Gives a bitmap that shares its pixels its own copy before it writes.
  void Detach();
  // Replaces the storage by one of the given size and format; fill is the byte value of
  // every new pixel, or none for uninitialised memory.
  void Reallocate(int width, int height, TPixelFormat format, RowOrder order, std::optional<std::uint8_t> fill);
  void Resize(int width, int height);
  // Changes the pixels to another format; see SetPixelFormat.
  void ConvertPixels(TPixelFormat format);

  std::shared_ptr<PixelStore> store_;
  std::shared_ptr<PixelArena> arena_;
  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = TPixelFormat::pfDevice;
  RowOrder order_ = RowOrder::TopDown;
  std::size_t rowBytes_ = 0;
  std::size_t strideBytes_ = 0;
  std::vector<TRgb> palette_;
  std::optional<TRgb> transparentColor_;
};

// The palette as packed colours with 256 entries; entries the bitmap lacks are black.
std::vector<std::uint32_t> PackedPalette(const TBitmap& bitmap);

// The colour of every pixel of row y as packed colours.
void ReadRowColors(const TBitmap& bitmap, int y, const std::vector<std::uint32_t>& packedPalette, std::uint32_t* out);

}  // namespace velmora::graphics
