#include "compare/reference_resampler_kernels.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velmora::compare::resampling {

namespace {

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
#endif

}  // namespace

void FilterPlanesAcross(const Taps& taps, const float* in, std::size_t inStride, int channels, float* out,
                        std::size_t width) {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2) {
    FilterPlanesAcrossAvx2<3>(taps, in, inStride, out, width);
    if (channels == 4) FilterPlanesAcrossAvx2<1>(taps, in + 3 * inStride, inStride, out + 3 * width, width);
    return;
  }
#endif
  for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
    FilterAcrossPortable(taps, in + c * inStride, out + c * width, width);
  }
}

void FilterDown(const std::vector<DownJob>& jobs, std::size_t rowFloats) {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2) return FilterDownJobsAvx2(jobs, rowFloats);
#endif
  FilterDownJobsPortable(jobs, rowFloats);
}

}  // namespace velmora::compare::resampling
