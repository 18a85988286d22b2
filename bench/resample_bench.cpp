// The hot paths behind a bitmap source: ScaleImage over a 6000 x 4000 picture, the stretched
// pick, and the streaming sink that makes both thumbnails from rows as they are decoded (over
// that picture and a 1024 x 768 one), beside the floor of one pass over the same memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "graphics/core/bitmap.h"
#include "graphics/core/row_feed.h"
#include "graphics/draw/resample.h"
#include "graphics/draw/smooth_sink.h"
#include "graphics/draw/stretch.h"
#include "graphics/draw/stretch_sink.h"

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

// Both thumbnails of --size 200 from every row, as a streamed decode hands them over.
void BM_BothThumbnailSinks(benchmark::State& state) {
  const TBitmap& photo = Photo();
  velmora::graphics::RowShape shape;
  shape.width = static_cast<int>(state.range(0));
  shape.height = static_cast<int>(state.range(1));
  const double factor = 200.0 / shape.width;
  const TRect stretched{0, 0, 200, static_cast<int>(200.0 * shape.height / shape.width)};
  for (auto _ : state) {
    velmora::graphics::SmoothSink smooth(shape, factor, TBitmap());
    TBitmap white;
    white.SetSize(stretched.Right, stretched.Bottom);
    const auto pick = velmora::graphics::StretchSink::For(velmora::graphics::WholePictureStretch(shape, stretched),
                                                          shape, std::move(white));
    velmora::graphics::RowFeed feed(shape);
    feed.Add(smooth);
    feed.Add(*pick);
    for (int y = 0; y < shape.height; ++y) {
      if (feed.Wants(y)) feed.Deliver(velmora::graphics::PictureRow{y, photo.Row(y).first(shape.PixelBytes()), {}, {}});
    }
    benchmark::DoNotOptimize(smooth.TakeThumbnail().Row(0).data());
  }
  state.SetBytesProcessed(state.iterations() * shape.width * shape.height * 3);
}
BENCHMARK(BM_BothThumbnailSinks)->Args({1024, 768})->Args({6000, 4000})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
