#include "compare/reference_resampler_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// The most weights an output's taps hold, padding included: what ComputeTaps reserves for each.
std::size_t MostWeights(int srcLength, int dstLength, int box, int pad) {
  const double radius = 2.0 / std::min(double(dstLength) / double(srcLength), 1.0);
  return static_cast<std::size_t>(2 * radius / box) + 3 + static_cast<std::size_t>(pad);
}

// A sweep works out the weights of hundreds of sizes before its first row, more than a million
// of them, two divisions each: built twice, with the processor's copy chosen at run time, the
// loops divide four at a time where it can. Multiplications and additions are not fused in
// either, so both give the same weights.
[[gnu::always_inline]] inline Taps ComputeTapsOf(int srcLength, int dstLength, int box, int pad,
                                                 std::pmr::memory_resource* memory) {
  const double scale = double(dstLength) / double(srcLength);
  const double kernelScale = std::min(scale, 1.0);
  const double radius = 2.0 / kernelScale;
  Taps taps(memory);
  const auto outputs = static_cast<std::size_t>(dstLength);
  taps.first.reserve(outputs);
  taps.count.reserve(outputs);
  taps.offset.reserve(outputs);
  taps.weights.reserve(outputs * MostWeights(srcLength, dstLength, box, pad));
  std::vector<double> sums, values;
  for (int i = 0; i < dstLength; ++i) {
    const double center = (i + 0.5) / scale - 0.5;
    const int n0 = static_cast<int>(std::floor(center - radius));
    const int n1 = static_cast<int>(std::ceil(center + radius));
    const int lo = std::clamp(n0, 0, srcLength - 1) / box;
    const int hi = std::clamp(n1, 0, srcLength - 1) / box;
    sums.assign(static_cast<std::size_t>(hi - lo + 1), 0.0);
    values.resize(static_cast<std::size_t>(n1 - n0 + 1));
    for (std::size_t k = 0; k < values.size(); ++k) {
      values[k] = Mitchell(std::fabs((n0 + static_cast<int>(k) - center) * kernelScale));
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
                                                     std::pmr::memory_resource* memory) {
  return ComputeTapsOf(srcLength, dstLength, box, pad, memory);
}
#endif

}  // namespace

// The most the taps of dstLength outputs hold, in bytes, with room for aligning their vectors.
std::size_t TapsBytes(int srcLength, int dstLength, int box, int pad) {
  const std::size_t weights = MostWeights(srcLength, dstLength, box, pad);
  return static_cast<std::size_t>(dstLength) * (weights * sizeof(float) + 3 * sizeof(int)) +
         4 * alignof(std::max_align_t);
}

// The taps' own memory comes from memory.
Taps ComputeTaps(int srcLength, int dstLength, int box, int pad, std::pmr::memory_resource* memory) {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return ComputeTapsAvx2(srcLength, dstLength, box, pad, memory);
#endif
  return ComputeTapsOf(srcLength, dstLength, box, pad, memory);
}

int BoxFor(int srcLength, int dstLength) { return std::max(1, srcLength / (8 * dstLength)); }

}  // namespace velmora::compare::resampling
