#include "compare/reference_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <new>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "compare/messages.h"
#include "compare/reference_thumbnail.h"
#include "compare/srgb_encoding.h"

namespace velmora::compare {

namespace {

// Mitchell-Netravali, B = C = 1/3, at |x| = x.
inline double Mitchell(double x) {
  // The piece's numerator chosen first and divided once: a loop of these runs on vector lanes.
  const double numerator = x < 1.0   ? 16.0 + x * x * (21.0 * x - 36.0)
                           : x < 2.0 ? 32.0 + x * (-60.0 + x * (36.0 - 7.0 * x))
                                     : 0.0;
  return numerator / 18.0;
}

// The filter's taps from one output index onto the boxes of source indices: the weights of
// the source indices it reaches (the edges clamped), each divided among its box's members
// (a box holds their sum), normalised to sum to one; with pad, each output's weights are
// followed by zeros up to a multiple of pad.
struct Taps {
  explicit Taps(std::pmr::memory_resource* memory) : first(memory), count(memory), offset(memory), weights(memory) {}
  std::pmr::vector<int> first, count, offset;
  std::pmr::vector<float> weights;
};

// The most weights an output's taps hold, padding included: what ComputeTaps reserves for each.
std::size_t MostWeights(int srcLength, int dstLength, int box, int pad) {
  const double radius = 2.0 / std::min(double(dstLength) / double(srcLength), 1.0);
  return static_cast<std::size_t>(2 * radius / box) + 3 + static_cast<std::size_t>(pad);
}

// The most the taps of dstLength outputs hold, in bytes, with room for aligning their vectors.
std::size_t TapsBytes(int srcLength, int dstLength, int box, int pad) {
  const std::size_t weights = MostWeights(srcLength, dstLength, box, pad);
  return static_cast<std::size_t>(dstLength) * (weights * sizeof(float) + 3 * sizeof(int)) +
         4 * alignof(std::max_align_t);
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

// The taps' own memory comes from memory.
Taps ComputeTaps(int srcLength, int dstLength, int box, int pad, std::pmr::memory_resource* memory) {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return ComputeTapsAvx2(srcLength, dstLength, box, pad, memory);
#endif
  return ComputeTapsOf(srcLength, dstLength, box, pad, memory);
}

// Source indices per box: at most an eighth of a thumbnail pixel, so that the filter reads at
// least 32 boxes across its width; no boxes where the picture shrinks less than 16 times.
int BoxFor(int srcLength, int dstLength) { return std::max(1, srcLength / (8 * dstLength)); }

}  // namespace

// Across a row of boxes, at least kAcrossPad floats beyond the last box: the taps of each
// output are padded with zero weights to a multiple of kAcrossPad and read whole vectors.
constexpr int kAcrossPad = 8;

// Filters one plane of a row across: out[x] = the sum over its taps of weight x in[first + t].
// Four accumulators take the taps in turn, so that the additions do not wait on each other;
// the sum of the four is the result (the order of a float sum moves its last bit only).
void FilterAcrossPortable(const Taps& taps, const float* in, float* out, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x) {
    const float* w = &taps.weights[static_cast<std::size_t>(taps.offset[x])];
    const float* p = in + taps.first[x];
    const int count = taps.count[x];
    float a[4] = {};
    int t = 0;
    for (; t + 4 <= count; t += 4) {
      for (int k = 0; k < 4; ++k) a[k] += w[t + k] * p[t + k];
    }
    for (; t < count; ++t) a[0] += w[t] * p[t];
    out[x] = (a[0] + a[1]) + (a[2] + a[3]);
  }
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// The lanes of each of v[0..3] added up: lane j of the result is the sum of v[j].
__attribute__((target("avx2,fma"))) inline __m128 LaneSums(const __m256 v[4]) {
  const __m256 u = _mm256_hadd_ps(_mm256_hadd_ps(v[0], v[1]), _mm256_hadd_ps(v[2], v[3]));
  return _mm_add_ps(_mm256_castps256_ps128(u), _mm256_extractf128_ps(u, 1));
}

// kPlanes planes of a row (inStride floats apart) filtered across into out (width floats
// apart), eight taps at a time with fused multiply-adds, the padding's zero weights included,
// on processors that have them (chosen at run time). Four outputs are made side by side, so
// that their sums do not wait on each other and are added up across lanes together, and each
// output's weights and place are read once for all its planes.
template <int kPlanes>
__attribute__((target("avx2,fma"))) void FilterPlanesAcrossAvx2(const Taps& taps, const float* in, std::size_t inStride,
                                                                float* out, std::size_t width) {
  for (std::size_t x = 0; x < width; x += 4) {
    __m256 sums[kPlanes][4];
    for (std::size_t j = 0; j < 4; ++j) {
      if (x + j >= width) {
        for (auto& plane : sums) plane[j] = _mm256_setzero_ps();
        continue;
      }
      const float* w = &taps.weights[static_cast<std::size_t>(taps.offset[x + j])];
      const float* p = in + taps.first[x + j];
      const int padded = (taps.count[x + j] + kAcrossPad - 1) / kAcrossPad * kAcrossPad;
      __m256 weights = _mm256_loadu_ps(w);
      for (std::size_t c = 0; c < kPlanes; ++c) sums[c][j] = _mm256_mul_ps(weights, _mm256_loadu_ps(p + c * inStride));
      for (int t = kAcrossPad; t < padded; t += kAcrossPad) {
        weights = _mm256_loadu_ps(w + t);
        for (std::size_t c = 0; c < kPlanes; ++c) {
          sums[c][j] = _mm256_fmadd_ps(weights, _mm256_loadu_ps(p + c * inStride + t), sums[c][j]);
        }
      }
    }
    for (std::size_t c = 0; c < kPlanes; ++c) {
      const __m128 four = LaneSums(sums[c]);
      if (x + 4 <= width) {
        _mm_storeu_ps(out + c * width + x, four);
        continue;
      }
      alignas(16) float last[4];  // the row's last outputs: only those within it are kept
      _mm_store_ps(last, four);
      for (std::size_t j = 0; x + j < width; ++j) out[c * width + x + j] = last[j];
    }
  }
}

// The colour planes (and, with four channels, the alpha plane) of a row filtered across.
void FilterPlanesAcross(const Taps& taps, const float* in, std::size_t inStride, int channels, float* out,
                        std::size_t width) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2) {
    FilterPlanesAcrossAvx2<3>(taps, in, inStride, out, width);
    if (channels == 4) FilterPlanesAcrossAvx2<1>(taps, in + 3 * inStride, inStride, out + 3 * width, width);
    return;
  }
  for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
    FilterAcrossPortable(taps, in + c * inStride, out + c * width, width);
  }
}

#else
void FilterPlanesAcross(const Taps& taps, const float* in, std::size_t inStride, int channels, float* out,
                        std::size_t width) {
  for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
    FilterAcrossPortable(taps, in + c * inStride, out + c * width, width);
  }
}
#endif

// Filters down: out[i] = the sum over t of weights[t] x rows[t][i], for i from from to to.
// The sums of a stretch of columns stay in registers while every row is read, so each float
// of a row is loaded once and no partial sum goes back to memory.
void FilterDownPortable(const float* const* rows, const float* weights, int taps, std::size_t from, std::size_t to,
                        float* out) {
  constexpr std::size_t kStretch = 64;
  for (std::size_t i0 = from; i0 < to; i0 += kStretch) {
    const std::size_t n = std::min(kStretch, to - i0);
    float sums[kStretch] = {};
    for (int t = 0; t < taps; ++t) {
      const float w = weights[t];
      const float* in = rows[t] + i0;
      for (std::size_t i = 0; i < n; ++i) sums[i] += w * in[i];
    }
    std::copy_n(sums, n, out + i0);
  }
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
__attribute__((target("avx2,fma"))) inline void FilterDownAvx2(const float* const* rows, const float* weights, int taps,
                                                               std::size_t from, std::size_t to, float* out) {
  std::size_t i = from;
  for (; i + 64 <= to; i += 64) {
    __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
    for (int t = 0; t < taps; ++t) {
      const __m256 w = _mm256_broadcast_ss(weights + t);
      const float* in = rows[t] + i;
      s0 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in), s0);
      s1 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 8), s1);
      s2 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 16), s2);
      s3 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 24), s3);
      s4 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 32), s4);
      s5 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 40), s5);
      s6 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 48), s6);
      s7 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 56), s7);
    }
    _mm256_storeu_ps(out + i, s0);
    _mm256_storeu_ps(out + i + 8, s1);
    _mm256_storeu_ps(out + i + 16, s2);
    _mm256_storeu_ps(out + i + 24, s3);
    _mm256_storeu_ps(out + i + 32, s4);
    _mm256_storeu_ps(out + i + 40, s5);
    _mm256_storeu_ps(out + i + 48, s6);
    _mm256_storeu_ps(out + i + 56, s7);
  }
  for (; i + 8 <= to; i += 8) {
    __m256 s = _mm256_setzero_ps();
    for (int t = 0; t < taps; ++t)
      s = _mm256_fmadd_ps(_mm256_broadcast_ss(weights + t), _mm256_loadu_ps(rows[t] + i), s);
    _mm256_storeu_ps(out + i, s);
  }
  for (; i < to; ++i) {
    float s = 0;
    for (int t = 0; t < taps; ++t) s += weights[t] * rows[t][i];
    out[i] = s;
  }
}
#endif

// One output row to filter down: its taps' rows and weights, and where it goes.
struct DownJob {
  const float* const* rows;
  const float* weights;
  int taps;
  float* out;
};

// Every job over floats 0 to rowFloats, a stretch of columns at a time for all of them: the
// stretch of the rows they read stays in the nearest cache while all of them are made.
constexpr std::size_t kDownStretch = 64;

void FilterDownJobsPortable(const std::vector<DownJob>& jobs, std::size_t rowFloats) {
  for (std::size_t from = 0; from < rowFloats; from += kDownStretch) {
    const std::size_t to = std::min(rowFloats, from + kDownStretch);
    for (const DownJob& job : jobs) FilterDownPortable(job.rows, job.weights, job.taps, from, to, job.out);
  }
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// Two jobs whose taps end on the same row, b's taps the last of a's: each vector of a row they
// share is loaded once for both. Every lane still adds its taps one by one in order from zero,
// as FilterDownAvx2 does, so each job's sums are the same bits as when it is made alone.
__attribute__((target("avx2,fma"))) inline void FilterDownPairAvx2(const DownJob& a, const DownJob& b, std::size_t from,
                                                                   std::size_t to) {
  const int lead = a.taps - b.taps;
  std::size_t i = from;
  for (; i + 32 <= to; i += 32) {
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
    int t = 0;
    for (; t < lead; ++t) {
      const __m256 w = _mm256_broadcast_ss(a.weights + t);
      const float* in = a.rows[t] + i;
      a0 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in), a0);
      a1 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 8), a1);
      a2 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 16), a2);
      a3 = _mm256_fmadd_ps(w, _mm256_loadu_ps(in + 24), a3);
    }
    for (; t < a.taps; ++t) {
      const __m256 wa = _mm256_broadcast_ss(a.weights + t), wb = _mm256_broadcast_ss(b.weights + (t - lead));
      const float* in = a.rows[t] + i;
      const __m256 v0 = _mm256_loadu_ps(in), v1 = _mm256_loadu_ps(in + 8);
      const __m256 v2 = _mm256_loadu_ps(in + 16), v3 = _mm256_loadu_ps(in + 24);
      a0 = _mm256_fmadd_ps(wa, v0, a0);
      a1 = _mm256_fmadd_ps(wa, v1, a1);
      a2 = _mm256_fmadd_ps(wa, v2, a2);
      a3 = _mm256_fmadd_ps(wa, v3, a3);
      b0 = _mm256_fmadd_ps(wb, v0, b0);
      b1 = _mm256_fmadd_ps(wb, v1, b1);
      b2 = _mm256_fmadd_ps(wb, v2, b2);
      b3 = _mm256_fmadd_ps(wb, v3, b3);
    }
    _mm256_storeu_ps(a.out + i, a0);
    _mm256_storeu_ps(a.out + i + 8, a1);
    _mm256_storeu_ps(a.out + i + 16, a2);
    _mm256_storeu_ps(a.out + i + 24, a3);
    _mm256_storeu_ps(b.out + i, b0);
    _mm256_storeu_ps(b.out + i + 8, b1);
    _mm256_storeu_ps(b.out + i + 16, b2);
    _mm256_storeu_ps(b.out + i + 24, b3);
  }
  FilterDownAvx2(a.rows, a.weights, a.taps, i, to, a.out);
  FilterDownAvx2(b.rows, b.weights, b.taps, i, to, b.out);
}

// The jobs two at a time where the rows of one are the last of the other's (the jobs of one
// boxed row all end on it, and come sorted by their number of taps, the most first), so that
// reading the rows, not multiplying, no longer bounds the pass.
__attribute__((target("avx2,fma"))) void FilterDownJobsAvx2(const std::vector<DownJob>& jobs, std::size_t rowFloats) {
  const auto sharesTail = [](const DownJob& a, const DownJob& b) {
    return b.taps <= a.taps && a.rows[a.taps - 1] == b.rows[b.taps - 1] && a.rows[a.taps - b.taps] == b.rows[0];
  };
  for (std::size_t from = 0; from < rowFloats; from += kDownStretch) {
    const std::size_t to = std::min(rowFloats, from + kDownStretch);
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      const DownJob& a = jobs[j];
      if (j + 1 < jobs.size() && sharesTail(a, jobs[j + 1])) {
        FilterDownPairAvx2(a, jobs[++j], from, to);
      } else {
        FilterDownAvx2(a.rows, a.weights, a.taps, from, to, a.out);
      }
    }
  }
}

void FilterDown(const std::vector<DownJob>& jobs, std::size_t rowFloats) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2) return FilterDownJobsAvx2(jobs, rowFloats);
  FilterDownJobsPortable(jobs, rowFloats);
}
#else
void FilterDown(const std::vector<DownJob>& jobs, std::size_t rowFloats) { FilterDownJobsPortable(jobs, rowFloats); }
#endif

// One size: the rows of its height filtered across to its width, and its picture.
struct ReferenceResampler::Output {
  ReferenceSize size;
  std::shared_ptr<const Taps> across;  // columns over the boxed columns, shared by a width's sizes
  std::vector<float> filtered;         // one row filtered across, a plane per channel
  bool flipped = false;
  std::uint8_t* picture = nullptr;  // in the resampler's block: height rows of width x 4 bytes

  Output(ReferenceSize s, std::shared_ptr<const Taps> acrossTaps, int channels)
      : size(s),
        across(std::move(acrossTaps)),
        filtered(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(channels)) {}

  // Output row oy, filtered down to the size's height (channels planes, planeStride floats
  // apart), filtered across and encoded: premultiplied linear light back to straight alpha
  // and encoded bytes, opaque where the rows have no alpha.
  void Finish(int oy, const float* down, std::size_t planeStride, int channels) {
    const auto width = static_cast<std::size_t>(size.width);
    FilterPlanesAcross(*across, down, planeStride, channels, filtered.data(), width);
    const auto row = static_cast<std::size_t>(flipped ? size.height - 1 - oy : oy);
    std::uint8_t* const out = picture + row * width * RgbaImage::kChannels;
    const float* const planes[4] = {&filtered[0], &filtered[width], &filtered[2 * width],
                                    channels == 4 ? &filtered[3 * width] : nullptr};
    EncodeRgbaRow(planes, channels == 4, width, out);
  }
};

// The sizes of one height in a group: each output row is filtered down from the group's boxed
// rows once for all of them, at the boxed width, and then filtered across to each width.
// Sizes of a sweep share few heights per width (the two methods' heights differ by a pixel at
// most), and filtering down first makes the shared pass the long one.
struct ReferenceResampler::Height {
  int height;
  Taps down;  // rows over the boxed rows
  int nextRow = 0;
  std::vector<Output*> outputs;

  Height(int h, int srcHeight, int boxY, std::pmr::memory_resource* memory)
      : height(h), down(ComputeTaps(srcHeight, h, boxY, 1, memory)) {}

  int MostTaps() const { return *std::max_element(down.count.begin(), down.count.end()); }
  // Whether the next output row's last boxed row has come.
  bool NextRowReady(int boxedRow) const {
    const std::size_t o = static_cast<std::size_t>(nextRow);
    return nextRow < height && down.first[o] + down.count[o] - 1 <= boxedRow;
  }
};

// The sizes that share a box: their rows are converted and summed once, and the last boxed
// rows are kept for the heights to filter down.
struct ReferenceResampler::Group {
  int boxX, boxY;
  int boxedWidth, boxedHeight;
  int channels = 4;             // red, green, blue and, with alpha, the alpha-weighted count
  std::size_t planeStride = 0;  // one channel of a boxed row, with room for kAcrossPad more
  std::size_t rowFloats = 0;    // one boxed row: a plane per channel
  std::vector<float> ring;      // the last ringRows boxed rows; the one being summed among them
  int ringRows = 0;
  int rowsInBox = 0;
  int boxedRow = 0;
  std::vector<std::unique_ptr<Height>> heights;
  std::vector<std::unique_ptr<Output>> outputs;

  // An output row of one height whose last boxed row has come.
  struct Ready {
    Height* height;
    int row;
    std::size_t firstTap;  // in tapRows
  };
  std::vector<Ready> ready;
  std::vector<const float*> tapRows;
  std::vector<DownJob> jobs;
  std::vector<float> filtered;  // the ready rows filtered down, rowFloats each

  float* BoxedRow(int b) { return &ring[static_cast<std::size_t>(b % ringRows) * rowFloats]; }

  // Filters down every output row that the boxed row just finished completes, of every height,
  // a stretch of columns at a time: the stretch of the boxed rows they read stays in the
  // nearest cache while all of them are made.
  void FinishReadyRows() {
    ready.clear();
    tapRows.clear();
    for (const auto& h : heights) {
      for (; h->NextRowReady(boxedRow); ++h->nextRow) {
        const std::size_t o = static_cast<std::size_t>(h->nextRow);
        ready.push_back(Ready{h.get(), h->nextRow, tapRows.size()});
        for (int t = 0; t < h->down.count[o]; ++t) tapRows.push_back(BoxedRow(h->down.first[o] + t));
      }
    }
    // The last row completes the bottom rows of every height at once: they are made a batch at
    // a time, so that the work memory stays that of an ordinary row.
    constexpr std::size_t kBatch = 32;
    for (std::size_t from = 0; from < ready.size(); from += kBatch) {
      const std::size_t count = std::min(kBatch, ready.size() - from);
      filtered.resize(count * rowFloats);
      jobs.clear();
      for (std::size_t j = 0; j < count; ++j) {
        const Ready& r = ready[from + j];
        const Taps& down = r.height->down;
        const std::size_t o = static_cast<std::size_t>(r.row);
        jobs.push_back(DownJob{&tapRows[r.firstTap], &down.weights[static_cast<std::size_t>(down.offset[o])],
                               down.count[o], &filtered[j * rowFloats]});
      }
      // The most taps first: neighbours then share most of their rows, and are made in pairs.
      std::stable_sort(jobs.begin(), jobs.end(), [](const DownJob& a, const DownJob& b) { return a.taps > b.taps; });
      FilterDown(jobs, rowFloats);
      for (std::size_t j = 0; j < count; ++j) {
        for (Output* out : ready[from + j].height->outputs) {
          out->Finish(ready[from + j].row, &filtered[j * rowFloats], planeStride, channels);
        }
      }
    }
  }
};

ReferenceResampler::ReferenceResampler(int sourceWidth, int sourceHeight, std::span<const ReferenceSize> sizes,
                                       bool alpha)
    : width_(sourceWidth), height_(sourceHeight), alpha_(alpha) {
  CheckSizes(sourceWidth, sourceHeight, sizes);
  // Every filter's taps in one block, as the pictures below: a sweep's are megabytes.
  std::set<std::tuple<int, int, int>> downs, acrosses;  // by box, box and side
  for (const ReferenceSize& s : sizes) {
    const int boxX = BoxFor(sourceWidth, s.width), boxY = BoxFor(sourceHeight, s.height);
    downs.emplace(boxX, boxY, s.height);
    acrosses.emplace(boxX, 0, s.width);
  }
  std::size_t tapsBytes = 0;
  const auto reserve = [&tapsBytes](std::size_t bytes) {  // past what memory holds: no block
    tapsBytes = bytes > SIZE_MAX - tapsBytes ? SIZE_MAX : tapsBytes + bytes;
  };
  for (const auto& [boxX, boxY, height] : downs) reserve(TapsBytes(sourceHeight, height, boxY, 1));
  for (const auto& [boxX, unused, width] : acrosses) reserve(TapsBytes(sourceWidth, width, boxX, kAcrossPad));
  if (tapsBytes < SIZE_MAX) tapsBlock_.resize(tapsBytes);
  tapsMemory_ = std::make_unique<std::pmr::monotonic_buffer_resource>(tapsBlock_.data(), tapsBlock_.size());
  std::map<std::pair<int, int>, std::shared_ptr<const Taps>> acrossTaps;  // by width and box
  for (const ReferenceSize& s : sizes) {
    const int boxX = BoxFor(sourceWidth, s.width), boxY = BoxFor(sourceHeight, s.height);
    auto group =
        std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g->boxX == boxX && g->boxY == boxY; });
    if (group == groups_.end()) {
      auto g = std::make_unique<Group>();
      g->boxX = boxX;
      g->boxY = boxY;
      g->boxedWidth = (sourceWidth + boxX - 1) / boxX;
      g->boxedHeight = (sourceHeight + boxY - 1) / boxY;
      g->channels = alpha ? 4 : 3;
      g->planeStride = static_cast<std::size_t>(g->boxedWidth) + kAcrossPad;
      g->rowFloats = g->planeStride * static_cast<std::size_t>(g->channels);
      groups_.push_back(std::move(g));
      group = groups_.end() - 1;
    }
    Group& g = **group;
    // Sizes of one width (a sweep's two methods mostly share theirs) filter across alike.
    auto taps = acrossTaps.find({s.width, boxX});
    if (taps == acrossTaps.end()) {
      taps = acrossTaps
                 .emplace(std::pair{s.width, boxX}, std::make_shared<const Taps>(ComputeTaps(
                                                        sourceWidth, s.width, boxX, kAcrossPad, tapsMemory_.get())))
                 .first;
    }
    g.outputs.push_back(std::make_unique<Output>(s, taps->second, g.channels));
    Output* output = g.outputs.back().get();
    auto height =
        std::find_if(g.heights.begin(), g.heights.end(), [&](const auto& h) { return h->height == s.height; });
    if (height == g.heights.end()) {
      g.heights.push_back(std::make_unique<Height>(s.height, sourceHeight, boxY, tapsMemory_.get()));
      height = g.heights.end() - 1;
    }
    (*height)->outputs.push_back(output);
    outputs_.push_back(output);
  }
  for (const auto& g : groups_) {
    for (const auto& h : g->heights) g->ringRows = std::max(g->ringRows, h->MostTaps());
    g->ring.assign(static_cast<std::size_t>(g->ringRows) * g->rowFloats, 0.0f);
  }
  if (groups_.size() > 1) linear_.resize(4 * static_cast<std::size_t>(sourceWidth));
  std::size_t total = 0;
  for (const Output* o : outputs_) {
    const std::size_t bytes = ImageBytes(o->size.width, o->size.height, RgbaImage::kChannels);
    if (bytes > SIZE_MAX - total) throw std::bad_alloc();
    total += bytes;
  }
  pictures_.resize(total);
  std::size_t at = 0;
  for (Output* o : outputs_) {
    o->picture = pictures_.data() + at;
    at += ImageBytes(o->size.width, o->size.height, RgbaImage::kChannels);
  }
}

void ReferenceResampler::CheckSizes(int sourceWidth, int sourceHeight, std::span<const ReferenceSize> sizes) {
  if (sourceWidth < 1 || sourceHeight < 1) throw std::invalid_argument(msg::kEmptyImage);
  for (const ReferenceSize& s : sizes) {
    if (s.width < 1 || s.height < 1 || s.width > kMaxReferenceSide || s.height > kMaxReferenceSide) {
      throw std::invalid_argument(msg::kBadThumbnailSize);
    }
  }
}

ReferenceResampler::~ReferenceResampler() = default;

void ReferenceResampler::NextRow(int y) {
  if (rowsSeen_ == 0 && height_ > 1 && y == height_ - 1) {
    decreasing_ = true;
    for (Output* o : outputs_) o->flipped = true;
  }
  const int expected = decreasing_ ? height_ - 1 - rowsSeen_ : rowsSeen_;
  if (rowsSeen_ >= height_ || y != expected) throw std::logic_error("reference rows out of order");
}

// Row y into every group's boxes. Read(x, r, g, b) adds pixel x's colours in linear light,
// weighted by its alpha, and returns the alpha (1 for an opaque pixel).
template <class Read>
void ReferenceResampler::Add(int y, const Read& read) {
  NextRow(y);
  ++rowsSeen_;
  if (groups_.size() == 1) return SumIntoGroups(read);
  // Several groups read the row converted once. Each box still adds its pixels' values one by
  // one from 0, as a group alone does, so a size's reference is the same bytes whatever sizes
  // it is made with.
  const auto width = static_cast<std::size_t>(width_);
  float* const linear = linear_.data();
  for (std::size_t x = 0; x < width; ++x) {
    float r = 0, g = 0, b = 0;
    linear[3 * width + x] = read(static_cast<int>(x), r, g, b);
    linear[x] = r;
    linear[width + x] = g;
    linear[2 * width + x] = b;
  }
  SumIntoGroups([linear, width](int x, float& r, float& g, float& b) {
    const auto at = static_cast<std::size_t>(x);
    r += linear[at], g += linear[width + at], b += linear[2 * width + at];
    return linear[3 * width + at];
  });
}

// Sums the row into each group's boxes. Read(x, r, g, b) adds pixel x's colours in linear
// light, weighted by its alpha, and returns the alpha (1 for an opaque pixel).
template <class Read>
void ReferenceResampler::SumIntoGroups(const Read& read) {
  for (const auto& group : groups_) {
    Group& g = *group;
    float* sums = g.BoxedRow(g.boxedRow);
    if (g.rowsInBox == 0) std::fill(sums, sums + g.rowFloats, 0.0f);
    float* red = sums;
    float* green = sums + g.planeStride;
    float* blue = sums + 2 * g.planeStride;
    float* weight = g.channels == 4 ? sums + 3 * g.planeStride : nullptr;
    const int boxX = g.boxX;
    for (int b = 0, x0 = 0; b < g.boxedWidth; ++b, x0 += boxX) {
      const int x1 = std::min(x0 + boxX, width_);
      float r = 0, gr = 0, bl = 0, a = 0;
      for (int x = x0; x < x1; ++x) a += read(x, r, gr, bl);
      const auto at = static_cast<std::size_t>(b);
      red[at] += r, green[at] += gr, blue[at] += bl;
      if (weight) weight[at] += a;
    }
    if (++g.rowsInBox == g.boxY || rowsSeen_ == height_) {
      g.FinishReadyRows();
      g.rowsInBox = 0;
      ++g.boxedRow;
    }
  }
}

void ReferenceResampler::AddRow(int y, const std::uint8_t* pixels, Layout layout) {
  if (!alpha_ && (layout == Layout::Bgra || layout == Layout::Rgba)) {
    throw std::logic_error("rows with alpha for references without it");
  }
  const float* linear = LinearOfEncoded().data();
  constexpr float kByte = 1.0f / 255.0f;
  switch (layout) {
    case Layout::Bgr:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 3;
        r += linear[p[2]], g += linear[p[1]], b += linear[p[0]];
        return 1.0f;
      });
      break;
    case Layout::Bgrx:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 4;
        r += linear[p[2]], g += linear[p[1]], b += linear[p[0]];
        return 1.0f;
      });
      break;
    case Layout::Bgra:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 4;
        const float a = p[3] * kByte;
        r += linear[p[2]] * a, g += linear[p[1]] * a, b += linear[p[0]] * a;
        return a;
      });
      break;
    case Layout::Rgbx:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 4;
        r += linear[p[0]], g += linear[p[1]], b += linear[p[2]];
        return 1.0f;
      });
      break;
    case Layout::Rgba:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 4;
        const float a = p[3] * kByte;
        r += linear[p[0]] * a, g += linear[p[1]] * a, b += linear[p[2]] * a;
        return a;
      });
      break;
  }
}

void ReferenceResampler::AddMaskedRow(int y, const std::uint8_t* pixels, int bytesPerPixel,
                                      std::span<const std::uint8_t> mask) {
  if (!alpha_) throw std::logic_error("masked rows for references without alpha");
  const float* linear = LinearOfEncoded().data();
  const auto step = static_cast<std::size_t>(bytesPerPixel);
  const std::uint8_t* bits = mask.data();
  Add(y, [=](int x, float& r, float& g, float& b) {
    const auto at = static_cast<std::size_t>(x);
    if ((bits[at >> 3] >> (7 - (at & 7))) & 1u) return 0.0f;
    const std::uint8_t* p = pixels + at * step;
    r += linear[p[2]], g += linear[p[1]], b += linear[p[0]];
    return 1.0f;
  });
}

bool ReferenceResampler::Done() const { return rowsSeen_ == height_; }

RgbaView ReferenceResampler::Image(std::size_t index) const {
  if (!Done()) throw std::logic_error("reference taken before its last row");
  const Output& output = *outputs_.at(index);
  const std::size_t bytes = ImageBytes(output.size.width, output.size.height, RgbaImage::kChannels);
  return RgbaView(output.size.width, output.size.height, std::span<const std::uint8_t>(output.picture, bytes));
}

}  // namespace velmora::compare
