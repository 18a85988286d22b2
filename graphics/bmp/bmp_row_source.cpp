/*
 * Turns the pixel array of an uncompressed BMP into rows for a RowFeed while holding one slice of
 * it in memory. Open parses the headers and copies what it needs from the layout into the source's
 * fields, and Shape and FeedRows work from those fields alone. FeedRows reads slice after slice,
 * turns file positions into picture rows and expands palette indices to colours before delivery.
 * Reading moves the position of the one file object the source owns, so two feeds cannot run side
 * by side.
 */
#include "graphics/bmp/bmp_row_source.h"

#include <algorithm>

#include "graphics/bmp/bmp_header_reader.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/uninitialised_allocator.h"

namespace velmora::graphics {

namespace {
// About a megabyte of rows per read: few system calls, and the slice stays in the caches.
constexpr std::size_t kSliceBytes = std::size_t{1} << 20;
}  // namespace

std::unique_ptr<BmpRowSource> BmpRowSource::Open(const std::string& path, const ReadLimits& limits) {
  try {
    std::unique_ptr<BmpRowSource> source(new BmpRowSource(path, limits));
    const std::uint64_t fileSize = source->file_.Size();
    if (fileSize == 0) return nullptr;
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, bmp::kHeadBytes)));
    head.resize(source->file_.Read(head.data(), head.size()));
    const bmp::Layout layout = bmp::ParseHeaders(head, fileSize, limits);
    if (layout.encoding != bmp::PixelEncoding::Direct) return nullptr;
    if (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8 && layout.bitCount != 24 &&
        layout.bitCount != 32) {
      return nullptr;
    }
    source->width_ = layout.width;
    source->height_ = layout.height;
    source->bottomUp_ = layout.order == RowOrder::BottomUp;
    source->bitCount_ = layout.bitCount;
    // The table has 256 entries whatever the header declares, so an index of up to 8 bits cannot
    // run past it.
    source->palette_.assign(256, 0);
    for (std::size_t i = 0; i < layout.palette.size() && i < 256; ++i) source->palette_[i] = PackBgr(layout.palette[i]);
    source->pixelOffset_ = layout.pixelOffset;
    source->strideBytes_ = layout.fileStrideBytes;
    return source;
  } catch (const PictureError&) {
    // A PictureError alone becomes null; other exceptions, such as a failed vector allocation,
    // still reach the caller.
    return nullptr;
  }
}

RowShape BmpRowSource::Shape() const {
  RowShape shape;
  shape.width = width_;
  shape.height = height_;
  shape.bytesPerPixel = bitCount_ == 32 ? 4 : 3;
  if (bitCount_ == 1) {
    shape.bits = true;
    shape.bitColors[0] = palette_[0];
    shape.bitColors[1] = palette_[1];
  }
  return shape;
}

void BmpRowSource::FeedRows(RowFeed& feed) const {
  file_.Seek(pixelOffset_);
  // At least one row, even when a single row is longer than the slice. A stride of 3000 gives
  // 1048576 / 3000 = 349 rows per read.
  const std::size_t rowsPerSlice = std::max<std::size_t>(1, kSliceBytes / strideBytes_);
  std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> slice(rowsPerSlice * strideBytes_);
  // Indexed rows are expanded to colours, one row at a time.
  std::vector<std::uint8_t> colors(bitCount_ <= 8 ? static_cast<std::size_t>(width_) * 3 : 0);
  const int bytesPerPixel = bitCount_ == 32 ? 4 : 3;
  for (int done = 0; done < height_;) {
    const int count = static_cast<int>(std::min<std::size_t>(rowsPerSlice, static_cast<std::size_t>(height_ - done)));
    const std::size_t bytes = static_cast<std::size_t>(count) * strideBytes_;
    if (file_.Read(slice.data(), bytes) != bytes) throw PictureError(msg::kStreamReadError);
    for (int i = 0; i < count; ++i) {
      // A bottom-up file starts with the bottom row: with height 10, the first row read is y 9 and
      // the last is y 0.
      const int y = bottomUp_ ? height_ - 1 - (done + i) : done + i;
      if (!feed.Wants(y)) continue;
      const std::uint8_t* row = slice.data() + static_cast<std::size_t>(i) * strideBytes_;
      const std::size_t pixelBytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(bytesPerPixel);
      if (bitCount_ <= 8) {
        const std::span<const std::uint8_t> indices(row, strideBytes_);
        for (int x = 0; x < width_; ++x) {
          const std::uint32_t bgr = palette_[IndexAt(indices, bitCount_, x)];
          colors[static_cast<std::size_t>(x) * 3 + 0] = static_cast<std::uint8_t>(bgr);
          colors[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(bgr >> 8);
          colors[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(bgr >> 16);
        }
        // The stretched thumbnail of a 1-bit picture merges the bits themselves.
        const std::span<const std::uint8_t> bits = bitCount_ == 1
                                                       ? indices.first((static_cast<std::size_t>(width_) + 7) / 8)
                                                       : std::span<const std::uint8_t>{};
        // The views point into colors and slice, which later rows overwrite, so the feed must use
        // or copy them before Deliver returns.
        feed.Deliver(PictureRow{y, colors, {}, bits});
        continue;
      }
      feed.Deliver(PictureRow{y, std::span<const std::uint8_t>(row, pixelBytes), {}, {}});
    }
    done += count;
  }
}

}  // namespace velmora::graphics
