// Decoding whole GIF files with our reader and with giflib's DGifSlurp, in one run: a
// 2000 x 1500 still picture and a long animation. giflib is the peer here only; the
// product never links it.
//
// gif_decode_bench --write-gifs DIR writes the two pictures for bench/gif_bench.sh instead.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/gif/gif_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One image of a GIF to write: its rectangle on the screen and its indices.
struct FrameToWrite {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;
  bool transparentZero = false;  // index 0 is see-through
};

int WriteToMemory(GifFileType* file, const GifByteType* data, int n) {
  auto* out = static_cast<Bytes*>(file->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// The benchmark's pictures are written with giflib's own encoder: the peer writes what both
// decoders then read, and the benchmark needs none of the tests' fixture code.
Bytes WriteGif(int width, int height, const std::vector<FrameToWrite>& frames, bool looping) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
  if (gif == nullptr) std::abort();
  EGifSetGifVersion(gif, true);
  GifColorType colors[256];
  for (int i = 0; i < 256; ++i) {
    colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                 static_cast<GifByteType>((i * 7) & 255)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colors);
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
  if (ok && looping) {
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  for (const FrameToWrite& frame : frames) {
    if (!ok) break;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = 4;
    control.TransparentColor = frame.transparentZero ? 0 : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
         EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < frame.height; ++y) {
      auto* row = const_cast<GifByteType*>(frame.indices.data() + static_cast<std::size_t>(y) * frame.width);
      ok = EGifPutLine(gif, row, frame.width) == GIF_OK;
    }
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK || !ok) std::abort();
  return out;
}

// A photograph quantised to 256 colours looks like smooth fields with dithering noise:
// strings of a few pixels, the usual case for a GIF made from a photo.
std::vector<std::uint8_t> PhotoIndices(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double field = 128 + 70 * std::sin(x / 97.0) + 50 * std::cos(y / 61.0) + 20 * std::sin((x + y) / 23.0);
      const int noise = static_cast<int>(random() % 5) - 2;
      indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(std::clamp(static_cast<int>(field) + noise, 0, 255));
    }
  }
  return indices;
}

const Bytes& StillGif() {
  static const Bytes bytes = [] {
    FrameToWrite frame;
    frame.width = 2000;
    frame.height = 1500;
    frame.indices = PhotoIndices(2000, 1500, 1);
    return WriteGif(2000, 1500, {frame}, false);
  }();
  return bytes;
}

// 300 frames of 480 x 360: a full first frame, then a moving 160 x 120 sprite with a
// transparent colour, as screen animations and stickers are made.
const Bytes& AnimatedGif() {
  static const Bytes bytes = [] {
    std::vector<FrameToWrite> frames(1);
    frames[0].width = 480;
    frames[0].height = 360;
    frames[0].indices = PhotoIndices(480, 360, 2);
    for (int i = 1; i < 300; ++i) {
      FrameToWrite sprite;
      sprite.left = (i * 7) % 320;
      sprite.top = (i * 3) % 240;
      sprite.width = 160;
      sprite.height = 120;
      sprite.indices = PhotoIndices(160, 120, static_cast<std::uint32_t>(3 + i));
      for (std::size_t p = 0; p < sprite.indices.size(); p += 3) sprite.indices[p] = 0;  // see-through holes
      sprite.transparentZero = true;
      frames.push_back(std::move(sprite));
    }
    return WriteGif(480, 360, frames, true);
  }();
  return bytes;
}

struct MemorySource {
  const Bytes* bytes;
  std::size_t pos;
};

int ReadFromMemory(GifFileType* file, GifByteType* out, int n) {
  auto* source = static_cast<MemorySource*>(file->UserData);
  const std::size_t count = std::min(static_cast<std::size_t>(n), source->bytes->size() - source->pos);
  std::memcpy(out, source->bytes->data() + source->pos, count);
  source->pos += count;
  return static_cast<int>(count);
}

void DecodeOurs(benchmark::State& state, const Bytes& bytes) {
  for (auto _ : state) {
    auto gif = velmora::graphics::ReadGif(bytes);
    benchmark::DoNotOptimize(gif.frames.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void DecodeGiflib(benchmark::State& state, const Bytes& bytes) {
  for (auto _ : state) {
    MemorySource source{&bytes, 0};
    int error = 0;
    GifFileType* file = DGifOpen(&source, ReadFromMemory, &error);
    if (file == nullptr || DGifSlurp(file) != GIF_OK) state.SkipWithError("giflib refused the picture");
    benchmark::DoNotOptimize(file);
    DGifCloseFile(file, &error);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void BM_Still_Ours(benchmark::State& state) { DecodeOurs(state, StillGif()); }
void BM_Still_Giflib(benchmark::State& state) { DecodeGiflib(state, StillGif()); }
void BM_Animated_Ours(benchmark::State& state) { DecodeOurs(state, AnimatedGif()); }
void BM_Animated_Giflib(benchmark::State& state) { DecodeGiflib(state, AnimatedGif()); }
BENCHMARK(BM_Still_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Still_Giflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Animated_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Animated_Giflib)->Unit(benchmark::kMillisecond);

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  const bool ok = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return out != nullptr && std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-gifs") == 0) {
    const std::string dir = argv[2];
    if (!WriteFile(dir + "/still.gif", StillGif()) || !WriteFile(dir + "/animated.gif", AnimatedGif())) {
      std::perror(dir.c_str());
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
