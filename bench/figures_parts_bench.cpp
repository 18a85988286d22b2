// The hot paths of the quality figures, one at a time on one thread (bench/figures_bench.sh
// times whole commands against the plain run): the references of a 171-size sweep made from
// a 1024 x 768 picture's rows, the encoding of linear light back to bytes, and SSIM of one
// 220 x 165 pair.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "compare/quality.h"
#include "compare/reference_resampler.h"
#include "compare/rgb_image.h"
#include "compare/srgb_encoding.h"
#include "thumbnail/thumb_size.h"

namespace {

using velmora::compare::ReferenceResampler;
using velmora::compare::ReferenceSize;
using velmora::compare::RgbImage;

// Blue-green-red rows with smooth gradients and some noise, as a photograph's.
std::vector<std::uint8_t> PhotoRows(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3];
      p[0] = static_cast<std::uint8_t>((x * 255 / width + (random() & 15)) & 0xFF);
      p[1] = static_cast<std::uint8_t>((y * 255 / height + (random() & 15)) & 0xFF);
      p[2] = static_cast<std::uint8_t>(((x + y) & 0xFF) ^ (random() & 7));
    }
  }
  return pixels;
}

// Both methods' reference sizes of every thumbnail size from 50 to 220, as a sweep asks them.
std::vector<ReferenceSize> SweepSizes(int width, int height) {
  std::vector<ReferenceSize> sizes;
  for (int size = 50; size <= 220; ++size) {
    const auto smooth = velmora::thumbnail::SmoothThumbSize(width, height, size);
    const auto stretched = velmora::thumbnail::StretchedThumbSize(width, height, size);
    for (const ReferenceSize s :
         {ReferenceSize{smooth.width, smooth.height}, ReferenceSize{stretched.width, stretched.height}}) {
      bool known = false;
      for (const ReferenceSize& k : sizes) known = known || k == s;
      if (!known) sizes.push_back(s);
    }
  }
  return sizes;
}

// Every reference of a 171-size sweep of an opaque 1024 x 768 picture, from its rows.
void BM_SweepReferences(benchmark::State& state) {
  constexpr int kWidth = 1024, kHeight = 768;
  const std::vector<std::uint8_t> rows = PhotoRows(kWidth, kHeight);
  const std::vector<ReferenceSize> sizes = SweepSizes(kWidth, kHeight);
  for (auto _ : state) {
    ReferenceResampler resampler(kWidth, kHeight, sizes, false);
    for (int y = 0; y < kHeight; ++y) {
      resampler.AddRow(y, &rows[static_cast<std::size_t>(y) * kWidth * 3], ReferenceResampler::Layout::Bgr);
    }
    benchmark::DoNotOptimize(resampler.Image(sizes.size() - 1).rgba.data());
  }
  state.counters["sizes"] = static_cast<double>(sizes.size());
}
BENCHMARK(BM_SweepReferences)->Unit(benchmark::kMillisecond);

// Linear light back to encoded bytes: a 1024-pixel row, opaque and with alpha.
void BM_EncodeRow(benchmark::State& state) {
  const bool alpha = state.range(0) != 0;
  constexpr std::size_t kWidth = 1024;
  std::vector<float> planes(4 * kWidth);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (float& v : planes) v = unit(random);
  for (std::size_t x = 0; x < kWidth; ++x) {
    for (std::size_t c = 0; c < 3; ++c) planes[c * kWidth + x] *= planes[3 * kWidth + x];  // premultiplied
  }
  const float* const rows[4] = {&planes[0], &planes[kWidth], &planes[2 * kWidth], &planes[3 * kWidth]};
  std::vector<std::uint8_t> out(4 * kWidth);
  for (auto _ : state) {
    velmora::compare::EncodeRgbaRow(rows, alpha, kWidth, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth);
}
BENCHMARK(BM_EncodeRow)->Arg(0)->Arg(1);

// SSIM of a thumbnail against its reference at the largest size.
void BM_Ssim(benchmark::State& state) {
  RgbImage a = velmora::compare::MakeRgbImage(220, 165), b = velmora::compare::MakeRgbImage(220, 165);
  std::mt19937 random(1);
  for (auto& v : a.rgb) v = static_cast<std::uint8_t>(random() & 0xFF);
  for (std::size_t i = 0; i < b.rgb.size(); ++i)
    b.rgb[i] = static_cast<std::uint8_t>((a.rgb[i] + (random() & 15)) & 0xFF);
  for (auto _ : state) benchmark::DoNotOptimize(velmora::compare::Ssim(a, b));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 220 * 165);
}
BENCHMARK(BM_Ssim)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
