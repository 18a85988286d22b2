#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/pixel_format.h"
#include "graphics/png/png_decode.h"
#include "graphics/png/png_writer.h"

namespace velmora::graphics {
namespace {

constexpr std::uint8_t kFilterSub = 1;

void PutU32Be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  PutU32Be(out, static_cast<std::uint32_t>(size));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(size + 4));
  PutU32Be(out, static_cast<std::uint32_t>(crc));
}

// Owns a deflate stream.
class Deflater {
 public:
  explicit Deflater(int level) {
    if (deflateInit(&stream_, level) != Z_OK) throw PictureError(msg::kPngWriteFailed);
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  std::vector<std::uint8_t> Compress(std::vector<std::uint8_t>& input) {
    std::vector<std::uint8_t> output(deflateBound(&stream_, static_cast<uLong>(input.size())));
    stream_.next_in = input.data();
    stream_.avail_in = static_cast<uInt>(input.size());
    stream_.next_out = output.data();
    stream_.avail_out = static_cast<uInt>(output.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) throw PictureError(msg::kPngWriteFailed);
    output.resize(stream_.total_out);
    return output;
  }

 private:
  z_stream stream_{};
};

// The rows, each as the Sub filter byte and the row's Sub-filtered bytes.
std::vector<std::uint8_t> FilteredRows(const TBitmap& bitmap, bool truecolor) {
  const int width = bitmap.Width();
  const std::size_t pngRowBytes = truecolor ? static_cast<std::size_t>(width) * 3 : bitmap.RowBytes();
  const std::size_t pixelBytes = truecolor ? 3 : 1;  // the Sub filter's distance
  std::vector<std::uint8_t> rows;
  rows.reserve((pngRowBytes + 1) * static_cast<std::size_t>(bitmap.Height()));
  std::vector<std::uint8_t> line(pngRowBytes);
  const int sourceBytes = BitsPerPixel(bitmap.PixelFormat()) / 8;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto in = bitmap.Row(y);
    if (truecolor) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = &in[static_cast<std::size_t>(x) * static_cast<std::size_t>(sourceBytes)];
        line[static_cast<std::size_t>(x) * 3 + 0] = p[2];  // the bitmap is blue-green-red
        line[static_cast<std::size_t>(x) * 3 + 1] = p[1];
        line[static_cast<std::size_t>(x) * 3 + 2] = p[0];
      }
    } else {
      std::memcpy(line.data(), in.data(), pngRowBytes);
    }
    rows.push_back(kFilterSub);
    for (std::size_t i = 0; i < pngRowBytes; ++i) {
      const std::uint8_t left = i >= pixelBytes ? line[i - pixelBytes] : 0;
      rows.push_back(static_cast<std::uint8_t>(line[i] - left));
    }
  }
  return rows;
}

}  // namespace

std::vector<std::uint8_t> png::EncodePng(const TBitmap& bitmap) {
  if (!bitmap.HasPixels()) throw PictureError(msg::kPngWriteEmpty);
  const int bits = BitsPerPixel(bitmap.PixelFormat());
  const bool truecolor = bits >= 16;

  std::vector<std::uint8_t> file(png::kSignature, png::kSignature + sizeof png::kSignature);
  std::vector<std::uint8_t> ihdr;
  PutU32Be(ihdr, static_cast<std::uint32_t>(bitmap.Width()));
  PutU32Be(ihdr, static_cast<std::uint32_t>(bitmap.Height()));
  ihdr.push_back(truecolor ? 8 : static_cast<std::uint8_t>(bits));  // bit depth
  ihdr.push_back(truecolor ? 2 : 3);                                // colour type
  ihdr.push_back(0);                                                // compression
  ihdr.push_back(0);                                                // filter method
  ihdr.push_back(0);                                                // no interlace
  PutChunk(file, "IHDR", ihdr.data(), ihdr.size());

  if (!truecolor) {
    const auto packed = PackedPalette(bitmap);
    std::vector<std::uint8_t> plte;
    for (int i = 0; i < (1 << bits); ++i) {
      const TRgb c = UnpackBgr(packed[static_cast<std::size_t>(i)]);
      plte.insert(plte.end(), {c.r, c.g, c.b});
    }
    PutChunk(file, "PLTE", plte.data(), plte.size());
  }

  auto rows = FilteredRows(bitmap, truecolor);
  Deflater deflater(png::kCompressionLevel);
  const auto stream = deflater.Compress(rows);
  for (std::size_t at = 0; at < stream.size(); at += png::kMaxIdatSize) {
    PutChunk(file, "IDAT", stream.data() + at, std::min(png::kMaxIdatSize, stream.size() - at));
  }
  PutChunk(file, "IEND", nullptr, 0);
  return file;
}

}  // namespace velmora::graphics
