#include "compare/reference_resampler_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace velmora::compare::resampling {

namespace {

// Mitchell-Netravali, B = C = 1/3, at |x| = x.
inline double Mitchell(double x) {
  // The piece's numerator chosen first and divided once: a loop of these runs on vector lanes.
  const double numerator = x < 1.0   ? 16.0 + x * x * (21.0 * x - 36.0)
                           : x < 2.0 ? 32.0 + x * (-60.0 + x * (36.0 - 7.0 * x))
                                     : 0.0;
  return numerator / 18.0;
}

// Catmull-Rom (B = 0, C = 1/2) at |x| = x: 1 at 0 and 0 at every other whole x.
inline double CatmullRom(double x) {
  return x < 1.0 ? 1.0 + x * x * (1.5 * x - 2.5) : x < 2.0 ? 2.0 + x * (-4.0 + x * (2.5 - 0.5 * x)) : 0.0;
}

// sin(pi x) / (pi x) sin(pi x / 3) / (pi x / 3) at |x| = x, exactly 0 at every other whole x.
inline double Lanczos3(double x) {
  if (x == 0.0) return 1.0;
  if (x >= 3.0 || x == std::floor(x)) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// How far from an output's centre, in source indices, the filter reaches at this scale.
double Radius(ReferenceFilter filter, double scale) {
  const double kernelScale = std::min(scale, 1.0);
  switch (filter) {
    case ReferenceFilter::Mitchell: return 2.0 / kernelScale;
    case ReferenceFilter::Lanczos3: return 3.0 / kernelScale;
    case ReferenceFilter::AreaAverage: break;
  }
  return 0.5 / scale + 0.5;  // half the output pixel's span and half a source pixel
}

// The weight of the source index at distance d (in source indices) from an output's centre.
double Weight(ReferenceFilter filter, double d, double scale) {
  const double kernelScale = std::min(scale, 1.0);
  switch (filter) {
    case ReferenceFilter::Mitchell:
      return scale < 1.0 ? Mitchell(std::fabs(d * kernelScale)) : CatmullRom(std::fabs(d));
    case ReferenceFilter::Lanczos3: return Lanczos3(std::fabs(d * kernelScale));
    case ReferenceFilter::AreaAverage: break;
  }
  // How much of the source pixel [d - 1/2, d + 1/2] the output pixel's span covers.
  const double half = 0.5 / scale;
  return std::max(0.0, std::min(d + 0.5, half) - std::max(d - 0.5, -half));
}

// The most weights an output's taps hold, padding included: what ComputeTaps reserves for each.
std::size_t MostWeights(int srcLength, int dstLength, int box, int pad, ReferenceFilter filter) {
  const double radius = Radius(filter, double(dstLength) / double(srcLength));
  return static_cast<std::size_t>(2 * radius / box) + 3 + static_cast<std::size_t>(pad);
}

// A sweep works out the weights of hundreds of sizes before its first row, more than a million
// of them, two divisions each: built twice, the fast copy divides four at a time.
// Multiplications and additions are not fused in either, so both give the same weights.
[[gnu::always_inline]] inline Taps ComputeTapsOf(int srcLength, int dstLength, int box, int pad, ReferenceFilter filter,
                                                 std::pmr::memory_resource* memory) {
  const double scale = double(dstLength) / double(srcLength);
  const double radius = Radius(filter, scale);
  Taps taps(memory);
  const auto outputs = static_cast<std::size_t>(dstLength);
  taps.first.reserve(outputs);
  taps.count.reserve(outputs);
  taps.offset.reserve(outputs);
  taps.weights.reserve(outputs * MostWeights(srcLength, dstLength, box, pad, filter));
  std::vector<double> sums, values;
  for (int i = 0; i < dstLength; ++i) {
    const double center = (i + 0.5) / scale - 0.5;
    const int n0 = static_cast<int>(std::floor(center - radius));
    const int n1 = static_cast<int>(std::ceil(center + radius));
    const int lo = std::clamp(n0, 0, srcLength - 1) / box;
    const int hi = std::clamp(n1, 0, srcLength - 1) / box;
    sums.assign(static_cast<std::size_t>(hi - lo + 1), 0.0);
    values.resize(static_cast<std::size_t>(n1 - n0 + 1));
    if (filter == ReferenceFilter::Mitchell && scale < 1.0) {  // most sizes: a loop that runs on vector lanes
      const double kernelScale = scale;
      for (std::size_t k = 0; k < values.size(); ++k) {
        values[k] = Mitchell(std::fabs((n0 + static_cast<int>(k) - center) * kernelScale));
      }
    } else {
      for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = Weight(filter, n0 + static_cast<int>(k) - center, scale);
    }
    // Added in order, as the weights fall; a zero weight adds nothing.
    double total = 0;
    for (const double w : values) total += w;
    for (int n = n0; n <= n1; ++n) {
      const double w = values[static_cast<std::size_t>(n - n0)];
      if (w == 0) continue;
      if (box == 1) {  // most sizes: no division by the box's members
        sums[static_cast<std::size_t>(std::clamp(n, 0, srcLength - 1) - lo)] += w;
        continue;
      }
      const int b = std::clamp(n, 0, srcLength - 1) / box;
      const int members = std::min(box, srcLength - b * box);
      sums[static_cast<std::size_t>(b - lo)] += w / members;
    }
    int first = 0, last = static_cast<int>(sums.size()) - 1;
    while (first < last && sums[static_cast<std::size_t>(first)] == 0) ++first;
    while (last > first && sums[static_cast<std::size_t>(last)] == 0) --last;
    taps.first.push_back(lo + first);
    taps.count.push_back(last - first + 1);
    taps.offset.push_back(static_cast<int>(taps.weights.size()));
    const std::size_t at = taps.weights.size();
    const auto count = static_cast<std::size_t>(last - first + 1);
    const std::size_t padded =
        (count + static_cast<std::size_t>(pad) - 1) / static_cast<std::size_t>(pad) * static_cast<std::size_t>(pad);
    taps.weights.resize(at + padded, 0.0f);
    float* const out = &taps.weights[at];
    const double* const in = &sums[static_cast<std::size_t>(first)];
    for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<float>(in[k] / total);
  }
  return taps;
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
__attribute__((target("avx2"))) Taps ComputeTapsAvx2(int srcLength, int dstLength, int box, int pad,
                                                     ReferenceFilter filter, std::pmr::memory_resource* memory) {
  return ComputeTapsOf(srcLength, dstLength, box, pad, filter, memory);
}
#endif

}  // namespace

// The most the taps of dstLength outputs hold, in bytes, with room for aligning their vectors.
std::size_t TapsBytes(int srcLength, int dstLength, int box, int pad, ReferenceFilter filter) {
  const std::size_t weights = MostWeights(srcLength, dstLength, box, pad, filter);
  return static_cast<std::size_t>(dstLength) * (weights * sizeof(float) + 3 * sizeof(int)) +
         4 * alignof(std::max_align_t);
}

namespace {

Taps ComputeTapsPlain(int srcLength, int dstLength, int box, int pad, ReferenceFilter filter,
                      std::pmr::memory_resource* memory) {
  return ComputeTapsOf(srcLength, dstLength, box, pad, filter, memory);
}

}  // namespace

const graphics::KernelPair<ComputeTapsFunction>& ComputeTapsKernels() {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static constexpr graphics::KernelPair<ComputeTapsFunction> kernels{ComputeTapsPlain, ComputeTapsAvx2};
#else
  static constexpr graphics::KernelPair<ComputeTapsFunction> kernels{ComputeTapsPlain, ComputeTapsPlain};
#endif
  return kernels;
}

Taps ComputeTaps(int srcLength, int dstLength, int box, int pad, ReferenceFilter filter,
                 std::pmr::memory_resource* memory) {
  return ComputeTapsKernels().Chosen()(srcLength, dstLength, box, pad, filter, memory);
}

void MirrorTaps(Taps& taps, int boxedLength) {
  const std::size_t outputs = taps.first.size();
  const std::vector<int> first(taps.first.begin(), taps.first.end()), count(taps.count.begin(), taps.count.end()),
      offset(taps.offset.begin(), taps.offset.end());
  const std::vector<float> weights(taps.weights.begin(), taps.weights.end());
  std::size_t at = 0;
  for (std::size_t o = 0; o < outputs; ++o) {
    const std::size_t from = outputs - 1 - o;
    const auto n = static_cast<std::size_t>(count[from]);
    // The padding of an output's weights (zeros up to a multiple) stays after them.
    const std::size_t next = from + 1 < outputs ? static_cast<std::size_t>(offset[from + 1]) : weights.size();
    const std::size_t padded = next - static_cast<std::size_t>(offset[from]);
    taps.first[o] = boxedLength - first[from] - count[from];
    taps.count[o] = count[from];
    taps.offset[o] = static_cast<int>(at);
    for (std::size_t k = 0; k < padded; ++k) {
      taps.weights[at + k] = k < n ? weights[static_cast<std::size_t>(offset[from]) + n - 1 - k] : 0.0f;
    }
    at += padded;
  }
}

int BoxFor(int srcLength, int dstLength) { return std::max(1, srcLength / (8 * dstLength)); }

}  // namespace velmora::compare::resampling
