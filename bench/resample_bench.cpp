// The hot paths behind a bitmap source: ScaleImage over a 6000 x 4000 picture, the stretched
// pick, and the streaming sink that makes both thumbnails from rows as they are decoded (over
// that picture and a 1024 x 768 one), beside the floor of one pass over the same memory; and
// the smooth thumbnails of a sweep over many sizes, one sink per size against one for all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "compare/smooth_sweep_sink.h"
#include "graphics/core/bitmap.h"
#include "graphics/core/row_feed.h"
#include "graphics/draw/resample.h"
#include "graphics/draw/smooth_sink.h"
#include "graphics/draw/stretch.h"
#include "graphics/draw/stretch_sink.h"
#include "thumbnail/thumb_size.h"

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

// The smooth thumbnails of every size 50 to 220 of a 1024 x 768 picture (171 sizes, as
// --sweep 50:220:1 makes them): one SmoothSink per size against one SmoothSweepSink, both fed
// every row. Each iteration runs both, in turns first, so that the two meet the same machine;
// the counters are each one's median time and the median of the iterations' ratios.
void BM_SweepSmoothThumbnails(benchmark::State& state) {
  const TBitmap& photo = Photo();
  velmora::graphics::RowShape shape;
  shape.width = 1024;
  shape.height = 768;
  std::vector<double> factors;
  for (int size = 50; size <= 220; ++size) {
    factors.push_back(velmora::thumbnail::SmoothScaleFactor(shape.width, shape.height, size));
  }
  const auto feedRows = [&](velmora::graphics::RowFeed& feed) {
    for (int y = 0; y < shape.height; ++y) {
      if (feed.Wants(y)) feed.Deliver(velmora::graphics::PictureRow{y, photo.Row(y).first(shape.PixelBytes()), {}, {}});
    }
  };
  const auto sinkPerSize = [&] {
    std::vector<std::unique_ptr<velmora::graphics::SmoothSink>> sinks;
    velmora::graphics::RowFeed feed(shape);
    for (const double factor : factors) {
      sinks.push_back(std::make_unique<velmora::graphics::SmoothSink>(shape, factor, TBitmap()));
      feed.Add(*sinks.back());
    }
    feedRows(feed);
    for (auto& sink : sinks) benchmark::DoNotOptimize(sink->TakeThumbnail().Row(0).data());
  };
  const auto oneSweep = [&] {
    velmora::compare::SmoothSweepSink sweep(shape, factors);
    velmora::graphics::RowFeed feed(shape);
    feed.Add(sweep);
    feedRows(feed);
    for (std::size_t i = 0; i < factors.size(); ++i) benchmark::DoNotOptimize(sweep.TakeThumbnail(i).Row(0).data());
  };
  using Clock = std::chrono::steady_clock;
  const auto timed = [](const auto& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  std::vector<double> perSize, sweep, ratios;
  bool sweepFirst = false;
  for (auto _ : state) {
    double a = 0, b = 0;
    if (sweepFirst) {
      b = timed(oneSweep);
      a = timed(sinkPerSize);
    } else {
      a = timed(sinkPerSize);
      b = timed(oneSweep);
    }
    sweepFirst = !sweepFirst;
    perSize.push_back(a);
    sweep.push_back(b);
    ratios.push_back(a / b);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["sinks_ms"] = median(perSize);
  state.counters["sweep_ms"] = median(sweep);
  state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_SweepSmoothThumbnails)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
