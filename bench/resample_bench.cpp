// The hot paths behind a bitmap source: ScaleImage over a 6000 x 4000 picture and the
// stretched pick, beside the floor of one pass over the same memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "graphics/core/bitmap.h"
#include "graphics/draw/resample.h"

namespace {

using velmora::graphics::RowOrder;
using velmora::graphics::TBitmap;
using velmora::graphics::TPixelFormat;
using velmora::graphics::TRect;

const TBitmap& Photo() {
  static const TBitmap photo = [] {
    TBitmap bitmap;
    bitmap.AllocateUninitialised(6000, 4000, TPixelFormat::pf24bit, RowOrder::BottomUp);
    std::mt19937 random(1);
    auto bits = bitmap.MutableBits();
    for (std::size_t i = 0; i < bits.size(); i += 64)
      std::memset(&bits[i], static_cast<int>(random() & 0xFF), std::min<std::size_t>(64, bits.size() - i));
    return bitmap;
  }();
  return photo;
}

// The floor: one read of every byte of the picture.
void BM_ReadEveryByte(benchmark::State& state) {
  const TBitmap& photo = Photo();
  for (auto _ : state) {
    std::uint64_t seen = 0;
    for (int y = 0; y < photo.Height(); ++y) {
      const auto row = photo.Row(y);
      for (std::size_t i = 0; i + 8 <= row.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, &row[i], 8);
        seen |= word;
      }
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(state.iterations() * 6000LL * 4000 * 3);
}
BENCHMARK(BM_ReadEveryByte)->Unit(benchmark::kMillisecond);

void BM_ScaleImageShrink(benchmark::State& state) {
  TBitmap source = Photo();  // shares the pixels: already 24-bit, nothing is copied
  for (auto _ : state) {
    TBitmap thumb;
    velmora::graphics::ScaleImage(source, thumb, 200.0 / 6000);
    benchmark::DoNotOptimize(thumb.Row(0).data());
  }
  state.SetBytesProcessed(state.iterations() * 6000LL * 4000 * 3);
}
BENCHMARK(BM_ScaleImageShrink)->Unit(benchmark::kMillisecond);

void BM_StretchDrawPick(benchmark::State& state) {
  const TBitmap& photo = Photo();
  for (auto _ : state) {
    TBitmap thumb;
    thumb.SetWidth(200);
    thumb.SetHeight(133);
    thumb.Canvas().StretchDraw(TRect{0, 0, 200, 133}, photo);
    benchmark::DoNotOptimize(thumb.Row(0).data());
  }
}
BENCHMARK(BM_StretchDrawPick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
