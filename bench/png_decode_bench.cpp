// Decoding a 6000 x 4000 PNG, truecolour and truecolour with alpha: our reader against
// libpng in the same run. Both produce the same pixels in the same order (blue, green,
// red, alpha: libpng with png_set_bgr) into memory allocated for each decode, with the
// same advice for huge pages; libpng also runs without the swap, in its own byte order,
// for reference.
//
// The pictures are made here and written by libpng with its default filter choice and
// compression level, as a typical encoder writes them.
//
//   png_decode_bench [benchmark options]   runs the benchmarks
//   png_decode_bench --write FOLDER        writes rgb.png and rgba.png there and exits
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/core/uninitialised_allocator.h"

#include "graphics/png/png_image.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

std::uint32_t Noise(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

// Something like a photograph: smooth shapes with a little sensor noise.
std::vector<std::uint8_t> MakePixels(int channels) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * static_cast<std::size_t>(channels));
  std::size_t at = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double u = x / 600.0, v = y / 400.0;
      const double shape[4] = {std::sin(u) * std::cos(v * 1.3), std::sin(u * 0.7 + v), std::cos(u * 1.9 - v * 0.4),
                               std::hypot(u - 5, v - 5) / 7.1 - 0.5};
      const std::uint32_t n = Noise(static_cast<std::uint32_t>(y * kWidth + x));
      for (int c = 0; c < channels; ++c) {
        const double value = 128 + 110 * shape[c] + static_cast<int>((n >> (8 * c)) & 7) - 3;
        pixels[at++] = static_cast<std::uint8_t>(std::lround(std::fmin(255, std::fmax(0, value))));
      }
    }
  }
  return pixels;
}

struct ErrorText {
  char text[256];
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<ErrorText*>(png_get_error_ptr(png))->text, 256, "%s", message);
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void AppendToVector(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void NoFlush(png_structp) {}

// Every libpng call happens here; longjmp skips destructors and no local here has one.
bool WriteWithLibpng(png_structp png, png_infop info, const std::vector<std::uint8_t>& pixels, int channels,
                     std::vector<std::uint8_t>& file) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &file, AppendToVector, NoFlush);
  png_set_IHDR(png, info, kWidth, kHeight, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) {
    png_write_row(png, &pixels[static_cast<std::size_t>(y) * kWidth * static_cast<std::size_t>(channels)]);
  }
  png_write_end(png, nullptr);
  return true;
}

std::vector<std::uint8_t> Encode(int channels) {
  const auto pixels = MakePixels(channels);
  std::vector<std::uint8_t> file;
  ErrorText error{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = png_create_info_struct(png);
  const bool ok = WriteWithLibpng(png, info, pixels, channels, file);
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    std::fprintf(stderr, "libpng could not write the picture: %s\n", error.text);
    std::exit(1);
  }
  return file;
}

// Rows from a file stream into one row buffer; false (with a message) if libpng refuses it.
bool DecodeRowsWithLibpng(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  ErrorText error{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, in);
  std::vector<std::uint8_t> row;
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_read_info(png, info);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, row.data(), nullptr);
      benchmark::DoNotOptimize(row.data());
    }
    png_read_end(png, nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  if (!ok) std::fprintf(stderr, "libpng could not read the picture: %s\n", error.text);
  return ok;
}

const std::vector<std::uint8_t>& Picture(int channels) {
  static const std::vector<std::uint8_t> rgb = Encode(3);
  static const std::vector<std::uint8_t> rgba = Encode(4);
  return channels == 4 ? rgba : rgb;
}

struct MemoryInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (n > input->size - input->at) png_error(png, "read past the end");
  std::memcpy(out, input->data + input->at, n);
  input->at += n;
}

// The whole picture into rows padded to 4 bytes, as a bitmap holds them.
// Pixel memory from the same policy as our reader's bitmap gets, so that both pay alike for
// fresh memory.
using PixelBuffer = std::vector<std::uint8_t, velmora::graphics::UninitialisedAllocator<std::uint8_t>>;

bool ReadWithLibpng(png_structp png, png_infop info, bool bgr, PixelBuffer& pixels, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  if (bgr) png_set_bgr(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  const std::size_t stride = (rowBytes + 3) / 4 * 4;
  const std::size_t height = png_get_image_height(png, info);
  pixels.resize(stride * height);
  rows.resize(height);
  for (std::size_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * stride;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

void DecodeWithLibpng(const std::vector<std::uint8_t>& file, bool bgr) {
  ErrorText error{};
  MemoryInput input{file.data(), file.size(), 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &input, ReadFromMemory);
  PixelBuffer pixels;
  std::vector<png_bytep> rows;
  const bool ok = ReadWithLibpng(png, info, bgr, pixels, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    std::fprintf(stderr, "libpng could not read the picture: %s\n", error.text);
    std::exit(1);
  }
  benchmark::DoNotOptimize(pixels.data());
  benchmark::ClobberMemory();
}

void Ours(benchmark::State& state) {
  const auto& file = Picture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    velmora::graphics::TPngImage png;
    png.LoadFromBytes(file);
    benchmark::DoNotOptimize(png);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * state.range(0));
}

void Libpng(benchmark::State& state) {
  const auto& file = Picture(static_cast<int>(state.range(0)));
  for (auto _ : state) DecodeWithLibpng(file, true);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * state.range(0));
}

void LibpngOwnOrder(benchmark::State& state) {
  const auto& file = Picture(static_cast<int>(state.range(0)));
  for (auto _ : state) DecodeWithLibpng(file, false);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * state.range(0));
}

BENCHMARK(Ours)->Name("Decode/Ours/rgb")->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(Libpng)->Name("Decode/Libpng/rgb")->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(LibpngOwnOrder)->Name("Decode/LibpngOwnOrder/rgb")->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(Ours)->Name("Decode/Ours/rgba")->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(Libpng)->Name("Decode/Libpng/rgba")->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(LibpngOwnOrder)->Name("Decode/LibpngOwnOrder/rgba")->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    for (int channels : {3, 4}) {
      const std::string path = std::string(argv[2]) + (channels == 4 ? "/rgba.png" : "/rgb.png");
      FILE* out = std::fopen(path.c_str(), "wb");
      const auto& file = Picture(channels);
      if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    }
    return 0;
  }
  // One libpng decode of a file, rows into a picture-sized buffer: the floor that the
  // thumbnail tool is timed against, as a command of its own.
  if (argc == 3 && std::strcmp(argv[1], "--decode") == 0) {
    std::FILE* in = std::fopen(argv[2], "rb");
    if (in == nullptr) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    std::fseek(in, 0, SEEK_END);
    std::vector<std::uint8_t> file(static_cast<std::size_t>(std::ftell(in)));
    std::fseek(in, 0, SEEK_SET);
    const bool whole = std::fread(file.data(), 1, file.size(), in) == file.size();
    std::fclose(in);
    if (!whole) return 1;
    DecodeWithLibpng(file, true);
    return 0;
  }
  // The harder floor: libpng reading the file as a stream, every row into one reused row
  // buffer, in its own byte order. Nothing picture-sized is held, as a streamed thumbnail
  // holds nothing picture-sized.
  if (argc == 3 && std::strcmp(argv[1], "--rows") == 0) return DecodeRowsWithLibpng(argv[2]) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
