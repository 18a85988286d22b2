// The image data of a PNG: inflated a slice at a time straight into a buffer whose size is
// fixed before inflating starts, each row unfiltered in place there and converted into the
// bitmap as soon as it is complete. The buffer holds a slice and two rows, not the whole
// filtered image: a whole-image buffer is as large as the bitmap again, and filling that
// much fresh memory cost a sixth of the decode of a 6000 x 4000 picture.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "graphics/core/byte_reader.h"
#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/png/png_decode.h"
#include "graphics/png/png_row_converter.h"
#include "graphics/png/png_row_filter.h"

namespace velmora::graphics::png {
namespace {

// Deflate codes 258 bytes in no fewer than 2 bits (a length code and a distance code of a
// bit each), so no stream inflates to more than 1032 times its size. Image data that
// cannot fill the image by this bound is known to be short before the bitmap is allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// How much is inflated before the rows it completed are unfiltered and converted: small
// enough that those rows are still in the cache.
constexpr std::size_t kSliceBytes = 256 * 1024;

[[noreturn]] void ThrowZlibError(int code) {
  throw PictureError(std::string(msg::kPngZlibError) + zError(code) + " (" + std::to_string(code) + ")");
}

// Owns an inflate stream.
class ZStream {
 public:
  ZStream() {
    const int result = inflateInit(&stream_);
    if (result != Z_OK) ThrowZlibError(result);
    // Image data that fills the picture is used even when the checksum behind it is wrong,
    // which spares computing it over every inflated byte.
    inflateValidate(&stream_, 0);
  }
  ~ZStream() { inflateEnd(&stream_); }
  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;
  z_stream& operator*() { return stream_; }

 private:
  z_stream stream_{};
};

// The data of each IDAT chunk of the run in turn. The chunks were checked when the file
// was read; the reader stays bounds-checked all the same.
class IdatChunks {
 public:
  explicit IdatChunks(const ImageData& data) : file_(data.file, msg::kPngMissingParts) { file_.Seek(data.firstIdat); }

  // Points the stream at the next non-empty chunk of the run; false when the run is over.
  bool Feed(z_stream& stream) {
    while (!ended_ && file_.Remaining() >= 12) {
      const std::uint32_t length = file_.U32Be();
      const std::uint32_t type = file_.U32Be();
      if (type != kIdat) break;
      const auto data = file_.Bytes(length);
      file_.Skip(4);  // CRC
      if (data.empty()) continue;
      stream.next_in = const_cast<Bytef*>(data.data());
      stream.avail_in = static_cast<uInt>(data.size());
      return true;
    }
    ended_ = true;
    return false;
  }

 private:
  ByteReader file_;
  bool ended_ = false;
};

// One step of inflating: refills the input when it has run dry, then inflates into
// [out, out + room). Returns the bytes written; sets `finished` at the stream's end or when
// the data has run out; throws for broken data.
std::size_t InflateStep(z_stream& stream, IdatChunks& chunks, std::uint8_t* out, std::size_t room, bool& finished) {
  if (stream.avail_in == 0) chunks.Feed(stream);
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(room);
  const int result = inflate(&stream, Z_NO_FLUSH);
  const std::size_t written = room - stream.avail_out;
  if (result == Z_STREAM_END) {
    finished = true;
  } else if (result == Z_BUF_ERROR) {
    // No progress was possible: avail_out was not 0, so the input has run dry.
    if (stream.avail_in == 0 && !chunks.Feed(stream)) finished = true;
  } else if (result != Z_OK) {
    ThrowZlibError(result);
  }
  return written;
}

// Image data too short to fill the image: what the data holds decides the message, a zlib
// error if it has one, else missing parts. Nothing the size of the image is allocated; the
// output goes to a small scratch buffer, at most 1032 times the data.
[[noreturn]] void ThrowShortData(const ImageData& data) {
  ZStream stream;
  IdatChunks chunks(data);
  std::uint8_t scratch[16384];
  bool finished = false;
  while (!finished) InflateStep(*stream, chunks, scratch, sizeof scratch, finished);
  throw PictureError(msg::kPngMissingParts);
}

// One pass of the image: its pixels are columns x0, x0 + dx, ... of rows y0, y0 + dy, ...
struct Pass {
  int x0 = 0, y0 = 0, dx = 1, dy = 1;
  int width = 0, height = 0;
  std::size_t rowBytes = 0;
  std::size_t offset = 0;  // of the pass's first filter byte in the inflated stream
};

std::vector<Pass> Passes(const Header& header, std::uint64_t& totalBytes) {
  static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static constexpr int kWhole[1][4] = {{0, 0, 1, 1}};
  const auto& layout = header.interlaced ? std::span<const int[4]>(kAdam7) : std::span<const int[4]>(kWhole);
  std::vector<Pass> passes;
  totalBytes = 0;
  for (const auto& p : layout) {
    Pass pass{p[0], p[1], p[2], p[3]};
    pass.width = header.width > pass.x0 ? (header.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
    pass.height = header.height > pass.y0 ? (header.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
    if (pass.width == 0 || pass.height == 0) continue;  // an empty pass has no data at all
    pass.rowBytes =
        (CheckedMul(static_cast<std::size_t>(pass.width), static_cast<std::size_t>(header.BitsPerPixel())) + 7) / 8;
    pass.offset = static_cast<std::size_t>(totalBytes);
    totalBytes += std::uint64_t{1 + pass.rowBytes} * static_cast<std::uint64_t>(pass.height);
    passes.push_back(pass);
  }
  return passes;
}

// Inflates the image data of passes (total bytes in all) and undoes each line's filter, handing
// every row to take(pass, row, pixels) as soon as its line is complete, pass by pass, row by
// row: the filtered bytes of one row, pass.rowBytes of them. The stream is held from the line
// above the next one on: room for a slice after the line above and a partial line, which move
// to the front when the room runs short. Data that ends too soon throws the missing-parts
// message; broken data, zlib's.
template <class Take>
void InflateRows(const Header& header, const ImageData& data, const std::vector<Pass>& passes, std::size_t total,
                 const Take& take) {
  std::size_t widestRow = 0;
  for (const Pass& pass : passes) widestRow = std::max(widestRow, pass.rowBytes);
  const std::vector<std::uint8_t> zeros(widestRow, 0);  // the row above each pass's first row
  const int filterBytes = std::max(1, header.BitsPerPixel() / 8);

  const std::size_t capacity = std::min(total, kSliceBytes + 2 * (1 + widestRow));
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  std::size_t base = 0;  // stream offset of buffer[0]

  ZStream stream;
  IdatChunks chunks(data);
  std::size_t produced = 0;
  std::size_t passIndex = 0;
  int row = 0;
  bool finished = false;
  while (produced < total) {
    if (finished) throw PictureError(msg::kPngMissingParts);
    if (capacity - (produced - base) < std::min(kSliceBytes, total - produced)) {
      const Pass& pass = passes[passIndex];
      const std::size_t lineBytes = 1 + pass.rowBytes;
      std::size_t keep = pass.offset + static_cast<std::size_t>(row) * lineBytes;
      if (row > 0) keep -= lineBytes;
      std::memmove(buffer.get(), buffer.get() + (keep - base), produced - keep);
      base = keep;
    }
    const std::size_t room = std::min(total - produced, capacity - (produced - base));
    produced += InflateStep(*stream, chunks, buffer.get() + (produced - base), room, finished);

    // Every row that is now complete.
    while (passIndex < passes.size()) {
      const Pass& pass = passes[passIndex];
      const std::size_t lineBytes = 1 + pass.rowBytes;
      const std::size_t at = pass.offset + static_cast<std::size_t>(row) * lineBytes;
      if (at + lineBytes > produced) break;
      std::uint8_t* line = buffer.get() + (at - base);
      const std::uint8_t* above = row == 0 ? zeros.data() : line - lineBytes + 1;
      UndoRowFilter(line[0], line + 1, above, pass.rowBytes, filterBytes);
      take(pass, row, line + 1);
      if (++row == pass.height) {
        row = 0;
        ++passIndex;
      }
    }
  }
}

}  // namespace

Decoded DecodeImage(const Header& header, const Colors& colors, const ImageData& data, const ReadLimits& limits) {
  std::uint64_t totalBytes = 0;
  const std::vector<Pass> passes = Passes(header, totalBytes);
  if (totalBytes > kMaxInflateRatio * data.sizeBytes) ThrowShortData(data);
  if (totalBytes > SIZE_MAX) throw PictureError(msg::kPictureSizeOverflow);
  const std::size_t total = static_cast<std::size_t>(totalBytes);

  const RowConverter converter(header, colors);
  Decoded decoded;
  decoded.bitmap.SetReadLimits(limits);
  decoded.bitmap.AllocateUninitialised(header.width, header.height,
                                       converter.OutBytes() == 4 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
  decoded.bitmap.ClearRowPadding();
  if (colors.transparency == PngTransparency::SingleColor) {
    decoded.maskStrideBytes = (static_cast<std::size_t>(header.width) + 7) / 8;
    decoded.mask.assign(CheckedMul(decoded.maskStrideBytes, static_cast<std::size_t>(header.height)), 0);
  }

  InflateRows(header, data, passes, total, [&](const Pass& pass, int row, const std::uint8_t* pixels) {
    const int y = pass.y0 + row * pass.dy;
    std::uint8_t* maskRow =
        decoded.mask.empty() ? nullptr : &decoded.mask[static_cast<std::size_t>(y) * decoded.maskStrideBytes];
    converter.Convert(pixels, pass.width, decoded.bitmap.MutableRow(y).data(), maskRow, pass.x0, pass.dx);
  });
  return decoded;
}

RowShape ShapeOf(const Header& header, const Colors& colors) {
  RowShape shape;
  shape.width = header.width;
  shape.height = header.height;
  shape.alpha = colors.transparency == PngTransparency::Alpha;
  shape.bytesPerPixel = shape.alpha ? 4 : 3;
  shape.masked = colors.transparency == PngTransparency::SingleColor;
  return shape;
}

// DecodeImage's inflating for one pass, with a row of pixels in place of the bitmap: the same
// checks in the same order, the same messages.
void DecodeImageRows(const Header& header, const Colors& colors, const ImageData& data, RowFeed& feed) {
  std::uint64_t totalBytes = 0;
  const std::vector<Pass> passes = Passes(header, totalBytes);
  if (header.interlaced || passes.size() != 1) throw std::logic_error("DecodeImageRows: an interlaced picture");
  if (totalBytes > kMaxInflateRatio * data.sizeBytes) ThrowShortData(data);
  if (totalBytes > SIZE_MAX) throw PictureError(msg::kPictureSizeOverflow);
  const std::size_t total = static_cast<std::size_t>(totalBytes);

  const RowConverter converter(header, colors);
  std::vector<std::uint8_t> pixels(
      CheckedMul(static_cast<std::size_t>(header.width), static_cast<std::size_t>(converter.OutBytes())));
  const bool masked = colors.transparency == PngTransparency::SingleColor;
  std::vector<std::uint8_t> mask(masked ? (static_cast<std::size_t>(header.width) + 7) / 8 : 0);
  InflateRows(header, data, passes, total, [&](const Pass& pass, int row, const std::uint8_t* line) {
    if (!feed.Wants(row)) return;
    std::fill(mask.begin(), mask.end(), std::uint8_t{0});
    converter.Convert(line, pass.width, pixels.data(), masked ? mask.data() : nullptr, 0, 1);
    feed.Deliver(PictureRow{row, pixels, mask, {}});
  });
}

}  // namespace velmora::graphics::png
