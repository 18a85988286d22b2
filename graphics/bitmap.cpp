/*
 * Keeps a bitmap's pixels in one block of rows, each padded to a multiple of four bytes, which
 * several bitmaps may share until one of them writes. The writing accessors first give the bitmap
 * a block of its own, while a new size or layout replaces the block altogether. Drawing on a
 * canvas is handed to the graphic, and a bitmap picks its stretching routine by pixel format.
 */
#include "bitmap.h"

#include <algorithm>
#include <cstring>

#include "pixel_budget.h"
#include "pixel_format.h"
#include "stretch.h"

namespace velmora::graphics {

int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice: return 32;
  }
  return 32;
}

bool IsIndexed(TPixelFormat format) { return BitsPerPixel(format) <= 8; }

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) { graphic.StretchDrawOn(*owner_, rect); }

std::span<const std::uint8_t> TBitmap::Row(int y) const {
  const std::size_t line = order_ == RowOrder::BottomUp ? static_cast<std::size_t>(height_ - 1 - y)
                                                        : static_cast<std::size_t>(y);
  return {store_->bytes.get() + line * strideBytes_, rowBytes_};
}

std::span<std::uint8_t> TBitmap::MutableRow(int y) {
  // May move this bitmap to a new block, so spans taken earlier can still point at the shared one.
  Detach();
  const std::size_t line = order_ == RowOrder::BottomUp ? static_cast<std::size_t>(height_ - 1 - y)
                                                        : static_cast<std::size_t>(y);
  return {store_->bytes.get() + line * strideBytes_, rowBytes_};
}

std::span<std::uint8_t> TBitmap::MutableBits() {
  if (!store_) return {};
  Detach();
  return {store_->bytes.get(), store_->sizeBytes};
}

void TBitmap::Detach() {
  if (!store_ || store_.use_count() == 1) return;
  auto copy = std::make_shared<PixelStore>();
  copy->bytes = std::make_unique_for_overwrite<std::uint8_t[]>(store_->sizeBytes);
  copy->sizeBytes = store_->sizeBytes;
  std::memcpy(copy->bytes.get(), store_->bytes.get(), store_->sizeBytes);
  store_ = std::move(copy);
}

void TBitmap::Reallocate(int width, int height, TPixelFormat format, RowOrder order,
                         std::optional<std::uint8_t> fill) {
  const auto bits = CheckedMul(static_cast<std::size_t>(std::max(width, 0)), BitsPerPixel(format));
  const std::size_t rowBytes = (bits + 7) / 8;
  // A 24-bit row of 5 pixels has 120 bits: 15 bytes of pixels in a stride of 16.
  const std::size_t strideBytes = CheckedAdd(bits, 31) / 32 * 4;
  // The new block is complete before any member changes, so an exception here leaves the old size
  // and pixels in place.
  std::shared_ptr<PixelStore> store;
  if (width > 0 && height > 0) {
    CheckPixelBudget(width, height);
    store = std::make_shared<PixelStore>();
    store->sizeBytes = CheckedMul(strideBytes, static_cast<std::size_t>(height));
    store->bytes = std::make_unique_for_overwrite<std::uint8_t[]>(store->sizeBytes);
    if (fill) std::memset(store->bytes.get(), *fill, store->sizeBytes);
  }
  store_ = std::move(store);
  // The size is kept even without pixels, so a width set first still counts once a height follows.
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
  // Holds on to the old pixels and their row order while Reallocate replaces both.
  const TBitmap old = *this;
  // A device bitmap is white when it first gets pixels; the others start black.
  const std::uint8_t fill = format_ == TPixelFormat::pfDevice ? 0xFF : 0x00;
  Reallocate(width, height, format_, RowOrder::TopDown, fill);
  if (!store_ || !old.store_) return;
  const int keepRows = std::min(height, old.height_);
  // Strides may differ, so only pixel bytes common to both widths are copied: 9 when a 24-bit row
  // shrinks from 5 pixels to 3.
  const std::size_t keepBytes = std::min(rowBytes_, old.rowBytes_);
  for (int y = 0; y < keepRows; ++y) {
    std::memcpy(store_->bytes.get() + static_cast<std::size_t>(y) * strideBytes_, old.Row(y).data(), keepBytes);
  }
}

void TBitmap::SetWidth(int width) { Resize(std::max(width, 0), height_); }
void TBitmap::SetHeight(int height) { Resize(width_, std::max(height, 0)); }
void TBitmap::SetSize(int width, int height) { Resize(std::max(width, 0), std::max(height, 0)); }

void TBitmap::SetPalette(std::vector<TRgb> palette) { palette_ = std::move(palette); }

void TBitmap::SetPixelFormat(TPixelFormat format) { ConvertPixelFormat(*this, format); }

void TBitmap::StretchDrawOn(TBitmap& dest, const TRect& rect) const {
  if (format_ == TPixelFormat::pf1bit) {
    StretchAndMerge(*this, dest, rect);
  } else {
    StretchColorOnColor(*this, dest, rect);
  }
}

}  // namespace velmora::graphics
