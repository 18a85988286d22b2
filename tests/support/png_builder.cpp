/*
 * Writes PNG files byte by byte and reads files back through libpng for comparison. Pixels go
 * through FilteredRows, which packs the rows of each pass with PackRow and subtracts the filter's
 * prediction, then through Deflate, and PngBuilder wraps the stream in chunks; MakePng runs that
 * chain in file order. ZeroRowsPng needs no pixels: it feeds zlib the same zero row again and
 * again, so memory grows with the compressed size and not with the picture. DecodeWithLibpng owns
 * libpng's structures and leaves the reading to ReadWithLibpng, where errors arrive by longjmp and
 * come back as a plain false.
 */
#include "support/png_builder.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace velmora::test {
namespace {

// PNG stores its integers high byte first: 258 goes out as 00 00 01 02.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// A hash of one integer. The xor-shifts and the odd multipliers can each be undone, so different
// inputs never give the same output, while neighbouring inputs still differ in their low bits, the
// ones PatternPixels keeps.
std::uint32_t Mix(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

// The first pixel a pass takes and its step in each direction.
struct PassLayout {
  int x0, y0, dx, dy;
};
// The Adam7 passes in file order. The fourth takes columns 2, 6, 10 and so on of rows 0, 4, 8;
// together the seven take each pixel of an 8 x 8 block exactly once (1 + 1 + 2 + 4 + 8 + 16 + 32 =
// 64).
constexpr PassLayout kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr PassLayout kWhole = {0, 0, 1, 1};

// Samples of the given pixels packed as a PNG row holds them.
std::vector<std::uint8_t> PackRow(PngPixels& pixels, const PassLayout& pass, int y, int count) {
  const int channels = pixels.Channels();
  const int depth = pixels.bitDepth;
  // Rounded up to whole bytes: 5 grey pixels of 2 bits are 10 bits, so 2 bytes. The zeros matter,
  // because samples below 8 bits are ORed in and the unused bits at the end must stay 0.
  std::vector<std::uint8_t> row((static_cast<std::size_t>(count) * channels * depth + 7) / 8, 0);
  std::size_t bit = 0;
  for (int i = 0; i < count; ++i) {
    const int x = pass.x0 + i * pass.dx;
    for (int c = 0; c < channels; ++c) {
      const std::uint16_t v = pixels.At(x, y, c);
      if (depth == 16) {
        row[bit / 8] = static_cast<std::uint8_t>(v >> 8);
        row[bit / 8 + 1] = static_cast<std::uint8_t>(v);
      } else if (depth == 8) {
        row[bit / 8] = static_cast<std::uint8_t>(v);
      } else {
        // The leftmost sample takes the highest bits. At depth 2 the third sample has bit = 4 and
        // is shifted by 8 - 2 - 4 = 2. A sample wider than its depth would spill into the one
        // before it.
        row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - depth - static_cast<int>(bit % 8)));
      }
      bit += static_cast<std::size_t>(depth);
    }
  }
  return row;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. With 10, 20
// and 12 the estimate is 18, the distances are 8, 2 and 6, and b wins. Ties go to a, then b; a
// decoder breaks them in the same order, so the comparisons must keep it.
std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

}  // namespace

int PngPixels::Channels() const {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// The result depends on the arguments alone, so a test can make the same picture again from its
// seed.
PngPixels PatternPixels(int width, int height, int colorType, int bitDepth, std::uint32_t seed) {
  PngPixels pixels{width, height, colorType, bitDepth, {}};
  const int channels = pixels.Channels();
  pixels.samples.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                        static_cast<std::size_t>(channels));
  // All ones in the low bitDepth bits, so that it serves as a mask below as well as the largest
  // sample.
  const std::uint32_t max = (1u << bitDepth) - 1u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const std::uint32_t noise =
            Mix(seed * 0x9E3779B9u + static_cast<std::uint32_t>((y * width + x) * channels + c));
        // Smooth patches between noisy ones, so that every filter has work to do.
        const bool smooth = ((x / 3 + y / 3) % 3) == 0;
        // The factor fits the ramp to the depth: 1 below 8 bits, 2 at 8 bits and 258 at 16 bits,
        // where the high byte then changes too. Values beyond the range wrap at the mask.
        const std::uint32_t v = smooth ? static_cast<std::uint32_t>(x * 5 + y * 3 + c * 40) * (max / 255 + 1) : noise;
        pixels.At(x, y, c) = static_cast<std::uint16_t>(v & max);
      }
    }
  }
  return pixels;
}

std::vector<std::uint8_t> FilteredRows(const PngPixels& source, bool interlaced, int filter) {
  // PackRow reads through PngPixels::At, which is not const, so it works on a copy.
  PngPixels pixels = source;
  // The distance back to the matching byte of the pixel on the left: 6 for 16-bit truecolour.
  // Below 8 bits the division can give 0, and the filters then use the previous byte.
  const int filterBytes = std::max(1, pixels.Channels() * pixels.bitDepth / 8);
  std::vector<std::uint8_t> out;
  int rowNumber = 0;
  const int passCount = interlaced ? 7 : 1;
  for (int p = 0; p < passCount; ++p) {
    const PassLayout pass = interlaced ? kAdam7[p] : kWhole;
    // Division rounded up: 13 columns from x0 = 4 in steps of 8 give (13 - 4 + 7) / 8 = 2, columns
    // 4 and 12.
    const int count = pixels.width > pass.x0 ? (pixels.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
    const int rows = pixels.height > pass.y0 ? (pixels.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
    // A pass without pixels leaves no trace in the stream, not even filter bytes, and a decoder
    // expects none.
    if (count == 0 || rows == 0) continue;
    // Each pass is filtered as a picture of its own: the row above its first row counts as zeros,
    // and row lengths differ between passes.
    std::vector<std::uint8_t> prev;
    // rowNumber runs on across the passes, so the filter cycle does not restart at type 0 in each
    // short pass. An interlaced 8 x 8 picture has 15 rows and uses each type three times.
    for (int r = 0; r < rows; ++r, ++rowNumber) {
      const std::vector<std::uint8_t> raw = PackRow(pixels, pass, pass.y0 + r * pass.dy, count);
      if (prev.empty()) prev.assign(raw.size(), 0);
      const int type = filter == kFilterCycle ? rowNumber % 5 : filter;
      out.push_back(static_cast<std::uint8_t>(type));
      for (std::size_t i = 0; i < raw.size(); ++i) {
        const int a = i >= static_cast<std::size_t>(filterBytes) ? raw[i - static_cast<std::size_t>(filterBytes)] : 0;
        const int b = prev[i];
        const int c = i >= static_cast<std::size_t>(filterBytes) ? prev[i - static_cast<std::size_t>(filterBytes)] : 0;
        int predictor = 0;
        switch (type) {
          case 1: predictor = a; break;
          case 2: predictor = b; break;
          case 3: predictor = (a + b) / 2; break;
          case 4: predictor = Paeth(a, b, c); break;
          // Type 0 stores the bytes unchanged. So does a number outside 0 to 4, which still goes
          // out as the filter byte.
          default: break;
        }
        // The difference wraps modulo 256: 3 less a prediction of 5 is stored as 254, and the
        // decoder's addition wraps back to 3.
        out.push_back(static_cast<std::uint8_t>(raw[i] - predictor));
      }
      // The next row is predicted from the unfiltered bytes, which are what a decoder has rebuilt
      // by then.
      prev = raw;
    }
  }
  return out;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw, int level) {
  // compressBound gives the worst case, so one call has room enough; compress2 then replaces size
  // with the length really used.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> ZeroRowsPng(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                                      const std::vector<std::uint8_t>& plte, const std::vector<std::uint8_t>& trns,
                                      bool interlaced) {
  const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
  // Counted in size_t, because a width near the format's limit times up to 64 bits a pixel does
  // not fit in 32 bits.
  const auto rowBytes = [&](std::uint32_t w) {
    return (std::size_t{w} * static_cast<std::size_t>(channels * bitDepth) + 7) / 8;
  };
  // The rows of each pass (one pass of the whole picture when not interlaced), as (width, height).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> passes;
  if (interlaced) {
    constexpr std::uint32_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
    constexpr std::uint32_t y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int p = 0; p < 7; ++p) {
      // The comparison comes first because the subtraction is unsigned and would wrap for a
      // picture narrower than the pass's first column.
      const std::uint32_t w = width > x0[p] ? (width - x0[p] + dx[p] - 1) / dx[p] : 0;
      const std::uint32_t h = height > y0[p] ? (height - y0[p] + dy[p] - 1) / dy[p] : 0;
      if (w > 0 && h > 0) passes.emplace_back(w, h);
    }
  } else {
    passes.emplace_back(width, height);
  }
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) throw std::runtime_error("deflateInit failed");
  std::vector<std::uint8_t> compressed;
  std::uint8_t out[65536];
  for (std::size_t p = 0; p < passes.size(); ++p) {
    // One filter byte of 0 and the zero samples. The rows of a pass are identical, so one buffer
    // serves them all.
    const std::vector<std::uint8_t> row(1 + rowBytes(passes[p].first), 0);
    for (std::uint32_t y = 0; y < passes[p].second; ++y) {
      stream.next_in = const_cast<Bytef*>(row.data());
      stream.avail_in = static_cast<uInt>(row.size());
      // Only the last row of the last pass finishes the stream; Z_FINISH any earlier would end it
      // before all rows were in.
      const int flush = p + 1 == passes.size() && y + 1 == passes[p].second ? Z_FINISH : Z_NO_FLUSH;
      // A full output buffer may mean that zlib holds more, so the same row is continued until a
      // call leaves room to spare.
      do {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        deflate(&stream, flush);
        compressed.insert(compressed.end(), out, out + (sizeof out - stream.avail_out));
      } while (stream.avail_out == 0);
    }
  }
  deflateEnd(&stream);
  PngBuilder builder;
  builder.Chunk("IHDR", IhdrData(width, height, bitDepth, colorType, interlaced ? 1 : 0));
  // PNG wants the palette before tRNS, and both before the image data.
  if (!plte.empty()) builder.Chunk("PLTE", plte);
  if (!trns.empty()) builder.Chunk("tRNS", trns);
  return builder.Idat(compressed).Iend().Bytes();
}

std::vector<std::uint8_t> EncodeImageData(const PngPixels& pixels, bool interlaced, int filter, int level) {
  return Deflate(FilteredRows(pixels, interlaced, filter), level);
}

std::vector<std::uint8_t> IhdrData(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                                   int interlace, int compression, int filterMethod) {
  std::vector<std::uint8_t> data;
  PutU32(data, width);
  PutU32(data, height);
  // The order of the bytes in the file, which is not that of the parameters: interlace comes last
  // here. Values are not checked, so a header can also be made invalid on purpose.
  for (int v : {bitDepth, colorType, compression, filterMethod, interlace})
    data.push_back(static_cast<std::uint8_t>(v));
  return data;
}

PngBuilder::PngBuilder() : bytes_{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'} {}

// The CRC covers the type and the data but not the length, hence the joined copy.
PngBuilder& PngBuilder::Chunk(const std::string& type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> crcInput(type.begin(), type.end());
  crcInput.insert(crcInput.end(), data.begin(), data.end());
  return ChunkWithCrc(type, data,
                      static_cast<std::uint32_t>(crc32(0, crcInput.data(), static_cast<uInt>(crcInput.size()))));
}

PngBuilder& PngBuilder::ChunkWithCrc(const std::string& type, const std::vector<std::uint8_t>& data,
                                     std::uint32_t crc) {
  PutU32(bytes_, static_cast<std::uint32_t>(data.size()));
  bytes_.insert(bytes_.end(), type.begin(), type.end());
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  PutU32(bytes_, crc);
  return *this;
}

// 2500 bytes in pieces of 1000 become chunks of 1000, 1000 and 500. An empty stream writes no
// chunk, and pieceBytes must be at least 1 for the loop to advance.
PngBuilder& PngBuilder::Idat(const std::vector<std::uint8_t>& stream, std::size_t pieceBytes) {
  for (std::size_t at = 0; at < stream.size(); at += pieceBytes) {
    const std::size_t n = std::min(pieceBytes, stream.size() - at);
    Chunk("IDAT", std::vector<std::uint8_t>(stream.begin() + static_cast<long>(at),
                                            stream.begin() + static_cast<long>(at + n)));
  }
  return *this;
}

PngBuilder& PngBuilder::Raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::vector<std::uint8_t> MakePng(const PngPixels& pixels, const PngFileOptions& options) {
  PngBuilder builder;
  builder.Chunk("IHDR", IhdrData(static_cast<std::uint32_t>(pixels.width), static_cast<std::uint32_t>(pixels.height),
                                 pixels.bitDepth, pixels.colorType, options.interlaced ? 1 : 0));
  if (!options.plte.empty()) builder.Chunk("PLTE", options.plte);
  if (!options.trns.empty()) builder.Chunk("tRNS", options.trns);
  // The passes follow the same option as the interlace byte in IHDR; the two must agree for the
  // file to decode.
  builder.Idat(EncodeImageData(pixels, options.interlaced, options.filter), options.idatPieceBytes);
  builder.Iend();
  return builder.Bytes();
}

namespace {

// A read position in bytes owned by the caller; `at` never passes `size`.
struct MemoryInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

struct ErrorText {
  char text[256];
};

// libpng does not allow an error handler to return, so this one jumps back to the setjmp in
// ReadWithLibpng. The message is copied first, cut to 255 characters if longer.
void OnLibpngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorText*>(png_get_error_ptr(png));
  std::snprintf(sink->text, sizeof sink->text, "%s", message);
  png_longjmp(png, 1);
}

void OnLibpngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  // Compared with what is left, so the sum at + n cannot overflow. png_error does not return, and
  // the copy below is not reached.
  if (n > input->size - input->at) png_error(png, "read past the end of the file");
  std::memcpy(out, input->data + input->at, n);
  input->at += n;
}

// Every libpng call happens here. longjmp skips destructors: no local of this frame has
// one, and the vectors it fills belong to the caller.
bool ReadWithLibpng(png_structp png, png_infop info, OracleImage& out, std::vector<png_bytep>& rows) {
  // Returns 0 when first called and 1 when OnLibpngError jumps here, so a failure in any call
  // below ends as false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  // The conversions have to be set between png_read_info and png_read_update_info. Together they
  // bring every colour type to four 8-bit channels, which the buffer size below relies on; a
  // picture without alpha gets an opaque one.
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_strip_16(png);
  png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  rows.resize(static_cast<std::size_t>(out.height));
  // The row pointers lead into out.rgba, which must not be resized until the image is read.
  for (int y = 0; y < out.height; ++y)
    rows[static_cast<std::size_t>(y)] =
        &out.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4];
  png_read_image(png, rows.data());
  // Reads on through IEND, so that a file cut off after its pixels is refused too.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

OracleImage DecodeWithLibpng(const std::vector<std::uint8_t>& file) {
  OracleImage image;
  ErrorText error{};
  MemoryInput input{file.data(), file.size(), 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnLibpngError, OnLibpngWarning);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &input, ReadFromMemory);
  // Lifts libpng's own lower limits on width and height, so that very large pictures reach the
  // decoder.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  std::vector<png_bytep> rows;
  const bool ok = ReadWithLibpng(png, info, image, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    // A failure midway can leave some rows filled in. The width and height may stay set, so
    // `error` is what tells a failure.
    image.rgba.clear();
    image.error = error.text[0] ? error.text : "libpng failed";
  }
  return image;
}

}  // namespace velmora::test
