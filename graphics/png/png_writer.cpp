#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/core/memory_policy.h"
#include "graphics/core/messages.h"
#include "graphics/core/output_file.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/pixel_format.h"
#include "graphics/core/uninitialised_allocator.h"
#include "graphics/png/png_decode.h"
#include "graphics/png/png_writer.h"

namespace velmora::graphics {
namespace {

constexpr std::uint8_t kFilterSub = 1;

using Buffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

void PutU32Be(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}

void PutU32Be(Buffer& out, std::uint32_t v) {
  std::uint8_t bytes[4];
  PutU32Be(bytes, v);
  out.insert(out.end(), bytes, bytes + 4);
}

void PutChunk(Buffer& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  PutU32Be(out, static_cast<std::uint32_t>(size));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(size + 4));
  PutU32Be(out, static_cast<std::uint32_t>(crc));
}

// The deflate stream's memory (about 256 KiB in a few blocks) from the memory policy, so that
// its pages are backed at once rather than faulted in one by one. zlib frees without a size:
// each block keeps its own in front of it.
constexpr std::size_t kSizeHeader = 16;  // keeps the blocks 16-byte aligned

voidpf AllocateForZlib(voidpf, uInt items, uInt size) {
  const std::size_t bytes = std::size_t{items} * size + kSizeHeader;
  try {
    auto* block = static_cast<unsigned char*>(AllocateBlock(bytes));
    std::memcpy(block, &bytes, sizeof bytes);
    return block + kSizeHeader;
  } catch (const std::bad_alloc&) {
    return Z_NULL;
  }
}

void FreeForZlib(voidpf, voidpf address) {
  auto* block = static_cast<unsigned char*>(address) - kSizeHeader;
  std::size_t bytes = 0;
  std::memcpy(&bytes, block, sizeof bytes);
  FreeBlock(block, bytes);
}

// What a thread keeps from one encode to the next: the deflate stream and the buffers for the
// filtered rows and the compressed stream. The routines write two small files in a row, and
// the tool many more; fresh memory for each (the stream alone is about 256 KiB) costs more in
// page faults than compressing a thumbnail does, and memory handed back between the two is
// handed out fresh again. A reset stream compresses exactly as a new one.
class EncoderScratch {
 public:
  static EncoderScratch& ForThisThread() {
    thread_local EncoderScratch scratch;
    return scratch;
  }
  ~EncoderScratch() {
    if (ready_) deflateEnd(&stream_);
  }
  EncoderScratch(const EncoderScratch&) = delete;
  EncoderScratch& operator=(const EncoderScratch&) = delete;

  // The stream, ready for a new compression at the given level.
  z_stream& Stream(int level) {
    if (ready_ && level_ != level) {
      deflateEnd(&stream_);
      ready_ = false;
    }
    if (ready_) {
      if (deflateReset(&stream_) != Z_OK) throw PictureError(msg::kPngWriteFailed);
    } else {
      stream_ = z_stream{};
      stream_.zalloc = AllocateForZlib;
      stream_.zfree = FreeForZlib;
      if (deflateInit(&stream_, level) != Z_OK) throw PictureError(msg::kPngWriteFailed);
      ready_ = true;
      level_ = level;
    }
    return stream_;
  }

  // Lets go of buffers grown for a large picture, so that one large write does not stay
  // with the thread for ever.
  struct TrimOnExit {
    EncoderScratch& scratch;
    ~TrimOnExit() { scratch.Trim(); }
  };
  void Trim() noexcept {
    constexpr std::size_t kKeptBytes = std::size_t{1} << 20;
    if (rows.capacity() > kKeptBytes) Buffer().swap(rows);
    if (compressed.capacity() > kKeptBytes) Buffer().swap(compressed);
    if (file.capacity() > kKeptBytes) Buffer().swap(file);
  }

  Buffer rows;        // the filter byte and the Sub-filtered bytes of every row
  Buffer compressed;  // the zlib stream of the rows
  Buffer file;        // the whole file

 private:
  EncoderScratch() = default;

  z_stream stream_{};
  bool ready_ = false;
  int level_ = 0;
};

// Compresses scratch.rows into scratch.compressed, whole.
void Compress(EncoderScratch& scratch, int level) {
  z_stream& stream = scratch.Stream(level);
  scratch.compressed.resize(deflateBound(&stream, static_cast<uLong>(scratch.rows.size())));
  stream.next_in = scratch.rows.data();
  stream.avail_in = static_cast<uInt>(scratch.rows.size());
  stream.next_out = scratch.compressed.data();
  stream.avail_out = static_cast<uInt>(scratch.compressed.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw PictureError(msg::kPngWriteFailed);
  scratch.compressed.resize(stream.total_out);
}

// Fills rows with each row's filter byte (Sub) and its Sub-filtered bytes.
void FilterRows(const TBitmap& bitmap, bool truecolor, Buffer& rows) {
  const int width = bitmap.Width();
  const std::size_t pngRowBytes = truecolor ? static_cast<std::size_t>(width) * 3 : bitmap.RowBytes();
  const std::size_t pixelBytes = truecolor ? 3 : 1;  // the Sub filter's distance
  rows.resize((pngRowBytes + 1) * static_cast<std::size_t>(bitmap.Height()));
  const std::size_t sourceBytes = static_cast<std::size_t>(BitsPerPixel(bitmap.PixelFormat()) / 8);
  std::uint8_t* out = rows.data();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto in = bitmap.Row(y);
    *out++ = kFilterSub;
    if (truecolor) {
      // The bitmap is blue-green-red; the file red-green-blue.
      std::uint8_t left[3] = {0, 0, 0};
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = &in[static_cast<std::size_t>(x) * sourceBytes];
        const std::uint8_t rgb[3] = {p[2], p[1], p[0]};
        for (int c = 0; c < 3; ++c) {
          *out++ = static_cast<std::uint8_t>(rgb[c] - left[c]);
          left[c] = rgb[c];
        }
      }
    } else {
      for (std::size_t i = 0; i < pngRowBytes; ++i) {
        const std::uint8_t left = i >= pixelBytes ? in[i - pixelBytes] : 0;
        *out++ = static_cast<std::uint8_t>(in[i] - left);
      }
    }
  }
}

// Encodes the bitmap into scratch.file.
void Encode(const TBitmap& bitmap, EncoderScratch& scratch) {
  if (!bitmap.HasPixels()) throw PictureError(msg::kPngWriteEmpty);
  const int bits = BitsPerPixel(bitmap.PixelFormat());
  const bool truecolor = bits >= 16;

  FilterRows(bitmap, truecolor, scratch.rows);
  Compress(scratch, png::kCompressionLevel);
  const std::size_t stream = scratch.compressed.size();
  const std::size_t idatCount = (stream + png::kMaxIdatSize - 1) / png::kMaxIdatSize;

  Buffer& file = scratch.file;
  file.clear();
  file.reserve(sizeof png::kSignature + 25 + (truecolor ? 0 : 12 + 3 * (std::size_t{1} << bits)) + stream +
               12 * idatCount + 12);
  file.insert(file.end(), png::kSignature, png::kSignature + sizeof png::kSignature);
  std::uint8_t ihdr[13];
  PutU32Be(ihdr, static_cast<std::uint32_t>(bitmap.Width()));
  PutU32Be(ihdr + 4, static_cast<std::uint32_t>(bitmap.Height()));
  ihdr[8] = truecolor ? 8 : static_cast<std::uint8_t>(bits);  // bit depth
  ihdr[9] = truecolor ? 2 : 3;                                // colour type
  ihdr[10] = 0;                                               // compression
  ihdr[11] = 0;                                               // filter method
  ihdr[12] = 0;                                               // no interlace
  PutChunk(file, "IHDR", ihdr, sizeof ihdr);

  if (!truecolor) {
    const auto packed = PackedPalette(bitmap);
    std::vector<std::uint8_t> plte;
    for (int i = 0; i < (1 << bits); ++i) {
      const TRgb c = UnpackBgr(packed[static_cast<std::size_t>(i)]);
      plte.insert(plte.end(), {c.r, c.g, c.b});
    }
    PutChunk(file, "PLTE", plte.data(), plte.size());
  }

  for (std::size_t at = 0; at < stream; at += png::kMaxIdatSize) {
    PutChunk(file, "IDAT", scratch.compressed.data() + at, std::min(png::kMaxIdatSize, stream - at));
  }
  PutChunk(file, "IEND", nullptr, 0);
}

}  // namespace

std::vector<std::uint8_t> png::EncodePng(const TBitmap& bitmap) {
  EncoderScratch& scratch = EncoderScratch::ForThisThread();
  const EncoderScratch::TrimOnExit trim{scratch};
  Encode(bitmap, scratch);
  return std::vector<std::uint8_t>(scratch.file.begin(), scratch.file.end());
}

void png::WritePngFile(const TBitmap& bitmap, const std::string& path) {
  EncoderScratch& scratch = EncoderScratch::ForThisThread();
  const EncoderScratch::TrimOnExit trim{scratch};
  Encode(bitmap, scratch);
  WriteFileReplacing(path, scratch.file);
}

}  // namespace velmora::graphics
