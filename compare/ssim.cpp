#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "compare/figure_kernels.h"
#include "compare/quality.h"

namespace velmora::compare {

namespace {

constexpr int kFullRadius = 5;  // 11 taps: sigma 1.5 truncated at 3.5 sigma, rounded
constexpr double kSigma = 1.5;
constexpr double kC1 = (0.01 * 255) * (0.01 * 255);
constexpr double kC2 = (0.03 * 255) * (0.03 * 255);

// Gaussian weights for offsets -radius..radius, summing to one.
std::vector<double> GaussianWeights(int radius) {
  std::vector<double> weights(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double w = std::exp(-0.5 / (kSigma * kSigma) * double(i) * double(i));
    weights[static_cast<std::size_t>(i + radius)] = w;
    sum += w;
  }
  for (double& w : weights) w /= sum;
  return weights;
}

// The five local moments the SSIM formula needs: E[x], E[y], E[x^2], E[y^2], E[xy].
enum Moment { kX, kY, kXX, kYY, kXY, kMoments };

// out[o] = sum over k of weights[k] * in[o + k] for o below count, with weights symmetric
// about their middle: the two samples that share a weight are added first, which halves the
// multiplications. The loop over o is innermost so that it runs on vector lanes.
[[gnu::always_inline]] inline void FilterSymmetric(const std::vector<double>& weights, const double* in, double* out,
                                                   std::size_t count) {
  const std::size_t radius = weights.size() / 2;
  const double middle = weights[radius];
  for (std::size_t o = 0; o < count; ++o) out[o] = middle * in[o + radius];
  for (std::size_t k = 1; k <= radius; ++k) {
    const double w = weights[radius + k];
    const double* before = in + radius - k;
    const double* after = in + radius + k;
    for (std::size_t o = 0; o < count; ++o) out[o] += w * (before[o] + after[o]);
  }
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// The five moments of four output columns at a time, from the two rows' luma alone: every
// product is made where it is added, so nothing but the luma is read, and the sums stay in
// registers. The two samples that share a weight are added first, as below.
// kRadius, when not 0, is the weights' radius, known when compiled so that the loop over the
// taps is unrolled. Without kWithY, the moments of q alone (E[y], E[y^2]) are left out: another
// picture held against the same q has made them.
template <std::size_t kRadius, bool kWithY = true>
__attribute__((target("avx2"))) void AcrossAvx2(const double* p, const double* q, const std::vector<double>& weights,
                                                std::size_t count, double* const out[]) {
  const std::size_t radius = kRadius ? kRadius : weights.size() / 2;
  const __m256d middle = _mm256_set1_pd(weights[radius]);
  for (std::size_t o = 0; o < count; o += 4) {
    const __m256d pc = _mm256_loadu_pd(p + o + radius), qc = _mm256_loadu_pd(q + o + radius);
    __m256d x = _mm256_mul_pd(middle, pc), y = _mm256_mul_pd(middle, qc);
    __m256d xx = _mm256_mul_pd(middle, _mm256_mul_pd(pc, pc)), yy = _mm256_mul_pd(middle, _mm256_mul_pd(qc, qc));
    __m256d xy = _mm256_mul_pd(middle, _mm256_mul_pd(pc, qc));
    for (std::size_t k = 1; k <= radius; ++k) {
      const __m256d w = _mm256_set1_pd(weights[radius + k]);
      const __m256d pl = _mm256_loadu_pd(p + o + radius - k), pr = _mm256_loadu_pd(p + o + radius + k);
      const __m256d ql = _mm256_loadu_pd(q + o + radius - k), qr = _mm256_loadu_pd(q + o + radius + k);
      x = _mm256_add_pd(_mm256_mul_pd(w, _mm256_add_pd(pl, pr)), x);
      if constexpr (kWithY) y = _mm256_add_pd(_mm256_mul_pd(w, _mm256_add_pd(ql, qr)), y);
      xx = _mm256_add_pd(_mm256_mul_pd(w, _mm256_add_pd(_mm256_mul_pd(pl, pl), _mm256_mul_pd(pr, pr))), xx);
      if constexpr (kWithY)
        yy = _mm256_add_pd(_mm256_mul_pd(w, _mm256_add_pd(_mm256_mul_pd(ql, ql), _mm256_mul_pd(qr, qr))), yy);
      xy = _mm256_add_pd(_mm256_mul_pd(w, _mm256_add_pd(_mm256_mul_pd(pl, ql), _mm256_mul_pd(pr, qr))), xy);
    }
    _mm256_storeu_pd(out[kX] + o, x);
    if constexpr (kWithY) _mm256_storeu_pd(out[kY] + o, y);
    _mm256_storeu_pd(out[kXX] + o, xx);
    if constexpr (kWithY) _mm256_storeu_pd(out[kYY] + o, yy);
    _mm256_storeu_pd(out[kXY] + o, xy);
  }
}

// Down the window's rows (rows[m][t]: moment m of the window's row t), four columns at a time,
// all five moments in registers.
__attribute__((target("avx2"))) void DownAvx2(const double* const rows[][2 * kFullRadius + 1],
                                              const std::vector<double>& weights, std::size_t count,
                                              double* const out[]) {
  const std::size_t radius = weights.size() / 2;
  const __m256d middle = _mm256_set1_pd(weights[radius]);
  for (std::size_t o = 0; o < count; o += 4) {
    __m256d sums[kMoments];
    for (int m = 0; m < kMoments; ++m) sums[m] = _mm256_mul_pd(middle, _mm256_loadu_pd(rows[m][radius] + o));
    for (std::size_t k = 1; k <= radius; ++k) {
      const __m256d w = _mm256_set1_pd(weights[radius + k]);
      for (int m = 0; m < kMoments; ++m) {
        const __m256d pair =
            _mm256_add_pd(_mm256_loadu_pd(rows[m][radius - k] + o), _mm256_loadu_pd(rows[m][radius + k] + o));
        sums[m] = _mm256_add_pd(_mm256_mul_pd(w, pair), sums[m]);
      }
    }
    for (int m = 0; m < kMoments; ++m) _mm256_storeu_pd(out[m] + o, sums[m]);
  }
}

// One moment of the full window's rows (rows[t]: its row t) filtered down, four columns at a
// time: with the window's size fixed, the eleven rows stay in registers and each column of
// each row is loaded once. The same sums, in the same order, as DownAvx2.
__attribute__((target("avx2"))) void DownFullAvx2(const double* const rows[2 * kFullRadius + 1],
                                                  const std::vector<double>& weights, std::size_t count, double* out) {
  constexpr int r = kFullRadius;
  const __m256d middle = _mm256_set1_pd(weights[r]);
  const __m256d w1 = _mm256_set1_pd(weights[r + 1]), w2 = _mm256_set1_pd(weights[r + 2]),
                w3 = _mm256_set1_pd(weights[r + 3]), w4 = _mm256_set1_pd(weights[r + 4]),
                w5 = _mm256_set1_pd(weights[r + 5]);
  const double *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3], *r4 = rows[4], *r5 = rows[5], *r6 = rows[6],
               *r7 = rows[7], *r8 = rows[8], *r9 = rows[9], *r10 = rows[10];
  for (std::size_t o = 0; o < count; o += 4) {
    __m256d sum = _mm256_mul_pd(middle, _mm256_loadu_pd(r5 + o));
    sum = _mm256_add_pd(_mm256_mul_pd(w1, _mm256_add_pd(_mm256_loadu_pd(r4 + o), _mm256_loadu_pd(r6 + o))), sum);
    sum = _mm256_add_pd(_mm256_mul_pd(w2, _mm256_add_pd(_mm256_loadu_pd(r3 + o), _mm256_loadu_pd(r7 + o))), sum);
    sum = _mm256_add_pd(_mm256_mul_pd(w3, _mm256_add_pd(_mm256_loadu_pd(r2 + o), _mm256_loadu_pd(r8 + o))), sum);
    sum = _mm256_add_pd(_mm256_mul_pd(w4, _mm256_add_pd(_mm256_loadu_pd(r1 + o), _mm256_loadu_pd(r9 + o))), sum);
    sum = _mm256_add_pd(_mm256_mul_pd(w5, _mm256_add_pd(_mm256_loadu_pd(r0 + o), _mm256_loadu_pd(r10 + o))), sum);
    _mm256_storeu_pd(out + o, sum);
  }
}

// The SSIM map of four columns from their five moments, unfused as below; lanes from left on
// are 0, so that the columns beyond a row's end add nothing.
__attribute__((target("avx2"))) inline __m256d MapValues(const double* const down[], std::size_t o, long long left) {
  const __m256d c1 = _mm256_set1_pd(kC1), c2 = _mm256_set1_pd(kC2), two = _mm256_set1_pd(2.0);
  const __m256d ux = _mm256_loadu_pd(down[kX] + o), uy = _mm256_loadu_pd(down[kY] + o);
  const __m256d uxy = _mm256_mul_pd(ux, uy);
  const __m256d vx = _mm256_sub_pd(_mm256_loadu_pd(down[kXX] + o), _mm256_mul_pd(ux, ux));
  const __m256d vy = _mm256_sub_pd(_mm256_loadu_pd(down[kYY] + o), _mm256_mul_pd(uy, uy));
  const __m256d vxy = _mm256_sub_pd(_mm256_loadu_pd(down[kXY] + o), uxy);
  const __m256d numerator =
      _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(two, uxy), c1), _mm256_add_pd(_mm256_mul_pd(two, vxy), c2));
  const __m256d denominator =
      _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ux, ux), _mm256_mul_pd(uy, uy)), c1),
                    _mm256_add_pd(_mm256_add_pd(vx, vy), c2));
  __m256d value = _mm256_div_pd(numerator, denominator);
  if (left < 4) {
    const __m256i lanes = _mm256_setr_epi64x(0, 1, 2, 3);
    value = _mm256_and_pd(value, _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(left), lanes)));
  }
  return value;
}

// Adds the SSIM map of one row's count columns into the four lanes of totals, the columns
// beyond count left out.
__attribute__((target("avx2"))) void MapAvx2(const double* const down[], std::size_t count, double totals[4]) {
  __m256d sums = _mm256_loadu_pd(totals);
  for (std::size_t o = 0; o < count; o += 4) {
    sums = _mm256_add_pd(sums, MapValues(down, o, static_cast<long long>(count - o)));
  }
  _mm256_storeu_pd(totals, sums);
}
#endif

// The figure: the mean of the SSIM map over its outWidth x outHeight values, which add up to
// total. Each map value lies in [-1, 1] (Cauchy-Schwarz on the weighted moments); the clamp only
// absorbs rounding in the last bit.
double MeanOfMap(double total, std::size_t outWidth, std::size_t outHeight) {
  const double mean = total / (static_cast<double>(outWidth) * static_cast<double>(outHeight));
  return std::clamp(mean, -1.0, 1.0);
}

// The sum of the vector paths' four running sums of the map.
inline double TotalOfLanes(const double totals[4]) { return (totals[0] + totals[1]) + (totals[2] + totals[3]); }

// The luma of an RGB pixel, as doubles on 0..255.
[[gnu::always_inline]] inline double Luma(const std::uint8_t* rgb) {
  return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
}

// One row's samples of the five moments, then filtered across at the output columns. The
// rows are padded so that whole groups of four columns can be read and written.
template <bool kVector>
class RowMoments {
 public:
  RowMoments(std::size_t width, std::size_t outWidth) : width_(width), outWidth_(outWidth) {
    for (auto& plane : samples_) plane.resize(width + 3);
  }

  [[gnu::always_inline]] void Filter(const std::uint8_t* a, const std::uint8_t* b, const std::vector<double>& weights,
                                     double* const out[]) {
    for (std::size_t x = 0; x < width_; ++x) {
      const double p = Luma(a + x * 3);
      const double q = Luma(b + x * 3);
      samples_[kX][x] = p;
      samples_[kY][x] = q;
      if constexpr (!kVector) {
        samples_[kXX][x] = p * p;
        samples_[kYY][x] = q * q;
        samples_[kXY][x] = p * q;
      }
    }
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
    if constexpr (kVector) {
      if (weights.size() == 2 * kFullRadius + 1) {
        return AcrossAvx2<kFullRadius>(samples_[kX].data(), samples_[kY].data(), weights, outWidth_, out);
      }
      return AcrossAvx2<0>(samples_[kX].data(), samples_[kY].data(), weights, outWidth_, out);
    }
#endif
    for (int i = 0; i < kMoments; ++i) FilterSymmetric(weights, samples_[i].data(), out[i], outWidth_);
  }

 private:
  std::size_t width_, outWidth_;
  std::vector<double> samples_[kMoments];
};

// Only pixels whose whole window lies inside the picture are averaged, so the filter
// never reads past an edge and needs no border rule: the figure equals a reference that
// reflects or clamps at the borders and then crops the window radius.
template <bool kVector>
[[gnu::always_inline]] inline double SsimOf(const RgbImage& a, const RgbImage& b) {
  const int width = a.width;
  const int height = a.height;
  const int radiusX = std::min(kFullRadius, (width - 1) / 2);
  const int radiusY = std::min(kFullRadius, (height - 1) / 2);
  const std::vector<double> weightsX = GaussianWeights(radiusX);
  const std::vector<double> weightsY = GaussianWeights(radiusY);
  const auto outWidth = static_cast<std::size_t>(width - 2 * radiusX);
  const auto outHeight = static_cast<std::size_t>(height - 2 * radiusY);

  // Rows filtered across are kept in a ring as tall as the vertical window, so the work
  // memory is a few rows whatever the picture's height.
  const std::size_t taps = weightsY.size();
  const std::size_t stride = (outWidth + 3) / 4 * 4;  // whole groups of four columns
  std::vector<double> ring(taps * kMoments * stride);
  auto plane = [&](std::size_t y, int moment) { return &ring[((y % taps) * kMoments + moment) * stride]; };
  RowMoments<kVector> across(static_cast<std::size_t>(width), outWidth);
  std::vector<double> down[kMoments];
  for (auto& p : down) p.resize(stride);

  double totals[4] = {};  // four running sums of the map, as four vector lanes keep them
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    double* const slots[kMoments] = {plane(y, kX), plane(y, kY), plane(y, kXX), plane(y, kYY), plane(y, kXY)};
    across.Filter(a.Row(static_cast<int>(y)).data(), b.Row(static_cast<int>(y)).data(), weightsX, slots);
    if (y + 1 < taps) continue;
    const std::size_t top = y + 1 - taps;  // the output row's first source row
    // Down the window's rows, the two rows that share a weight added first.
    const std::size_t radius = taps / 2;
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
    if constexpr (kVector) {
      const double* rows[kMoments][2 * kFullRadius + 1];
      double* const sums[kMoments] = {down[kX].data(), down[kY].data(), down[kXX].data(), down[kYY].data(),
                                      down[kXY].data()};
      for (int m = 0; m < kMoments; ++m) {
        for (std::size_t t = 0; t < taps; ++t) rows[m][t] = plane(top + t, m);
      }
      if (taps == 2 * kFullRadius + 1) {
        for (int m = 0; m < kMoments; ++m) DownFullAvx2(rows[m], weightsY, outWidth, sums[m]);
      } else {
        DownAvx2(rows, weightsY, outWidth, sums);
      }
    }
#endif
    for (int i = 0; i < kMoments && !kVector; ++i) {
      double* out = down[i].data();
      const double middle = weightsY[radius];
      const double* centre = plane(top + radius, i);
      for (std::size_t ox = 0; ox < outWidth; ++ox) out[ox] = middle * centre[ox];
      for (std::size_t k = 1; k <= radius; ++k) {
        const double w = weightsY[radius + k];
        const double* above = plane(top + radius - k, i);
        const double* below = plane(top + radius + k, i);
        for (std::size_t ox = 0; ox < outWidth; ++ox) out[ox] += w * (above[ox] + below[ox]);
      }
    }
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
    if constexpr (kVector) {
      const double* const rows[kMoments] = {down[kX].data(), down[kY].data(), down[kXX].data(), down[kYY].data(),
                                            down[kXY].data()};
      MapAvx2(rows, outWidth, totals);
      continue;
    }
#endif
    // Column ox adds into running sum ox mod 4, and a last group of four adds zeros for the
    // columns beyond the row, as the vector lanes add them: the same sums in the same order.
    for (std::size_t o = 0; o < outWidth; o += 4) {
      for (std::size_t lane = 0; lane < 4; ++lane) {
#if defined(__clang__)
        // Unfused, so that a picture held against itself gives numerator and denominator
        // rounded alike (SSIM 1 exactly), and the vector lanes give the same bits.
#pragma clang fp contract(off)
#endif
        const std::size_t ox = o + lane;
        if (ox >= outWidth) {
          totals[lane] += 0.0;
          continue;
        }
        const double ux = down[kX][ox];
        const double uy = down[kY][ox];
        const double vx = down[kXX][ox] - ux * ux;
        const double vy = down[kYY][ox] - uy * uy;
        const double vxy = down[kXY][ox] - ux * uy;
        totals[lane] += ((2 * ux * uy + kC1) * (2 * vxy + kC2)) / ((ux * ux + uy * uy + kC1) * (vx + vy + kC2));
      }
    }
  }
  return MeanOfMap(TotalOfLanes(totals), outWidth, outHeight);
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// The same loops on four doubles at a time, on processors that have AVX2: a sweep over many
// sizes scores hundreds of thumbnails. Every product and sum is the plain loops' own, unfused
// and in their order, so the figures are the same bits.
__attribute__((target("avx2"))) double SsimAvx2(const RgbImage& a, const RgbImage& b) { return SsimOf<true>(a, b); }
#endif

double SsimPortable(const RgbImage& a, const RgbImage& b) { return SsimOf<false>(a, b); }

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// SSIM of each of kCount pictures against b, all of one size whose sides take the full window,
// worked in strips of kStrip output columns, kBlock rows of a strip at a time: each strip keeps
// a ring of the eleven rows of its moments the window reads, which stays in the nearest cache
// while the strip's rows of a block are made (a whole row's moments are beyond it from about 60
// columns on, and were read again from farther for every output row). With two pictures, b's
// luma and its two moments are made once for both. Each map value comes from the same
// operations as in SsimOf, and a block's map is added up row by row in SsimOf's order, so the
// figures are the same bits as SsimOf's.
template <std::size_t kCount>
__attribute__((target("avx2"))) std::array<double, kCount> SsimStripsAvx2(const std::array<const RgbImage*, kCount>& a,
                                                                          const RgbImage& b) {
  constexpr std::size_t kStrip = 32;  // output columns, a multiple of 4
  constexpr std::size_t kBlock = 8;   // rows
  constexpr std::size_t kTaps = 2 * kFullRadius + 1;
  const std::vector<double> weights = GaussianWeights(kFullRadius);
  const auto width = static_cast<std::size_t>(b.width);
  const auto height = static_cast<std::size_t>(b.height);
  const std::size_t outWidth = width - 2 * kFullRadius;
  const std::size_t outHeight = height - 2 * kFullRadius;
  const std::size_t stride = (outWidth + 3) / 4 * 4;
  const std::size_t strips = (outWidth + kStrip - 1) / kStrip;

  // The first picture's moments against b in planes 0..4 (kX..kXY); each further picture's
  // E[x], E[x^2] and E[xy] in three planes more, E[y] and E[y^2] being b's alone.
  constexpr std::size_t kPlanes = kMoments + 3 * (kCount - 1);
  std::vector<double> rings(strips * kTaps * kPlanes * kStrip);
  auto plane = [&](std::size_t strip, std::size_t y, std::size_t p) {
    return &rings[((strip * kTaps + y % kTaps) * kPlanes + p) * kStrip];
  };
  const auto planeOf = [](std::size_t picture, int moment) -> std::size_t {
    if (picture == 0 || moment == kY || moment == kYY) return static_cast<std::size_t>(moment);
    return kMoments + 3 * (picture - 1) + (moment == kX ? 0 : moment == kXX ? 1 : 2);
  };
  // A strip's luma: its columns and the window's reach either side, and the three past them
  // that a last group of four reads, 0 beyond the picture.
  constexpr std::size_t kLumaWidth = kStrip + 2 * kFullRadius + 3;
  std::array<std::array<double, kLumaWidth>, kCount + 1> luma{};
  std::array<std::array<double, kStrip>, kPlanes> down{};
  std::vector<double> map(kCount * kBlock * stride);  // a block's output rows, for each picture
  std::array<__m256d, kCount> sums;
  for (__m256d& sum : sums) sum = _mm256_setzero_pd();

  for (std::size_t y0 = 0; y0 < height; y0 += kBlock) {
    const std::size_t y1 = std::min(height, y0 + kBlock);
    for (std::size_t strip = 0; strip < strips; ++strip) {
      const std::size_t c0 = strip * kStrip;
      const std::size_t columns = std::min(kStrip, outWidth - c0);
      const std::size_t inputs = std::min(kLumaWidth, width - c0);
      for (auto& row : luma) std::fill(row.begin() + static_cast<std::ptrdiff_t>(inputs), row.end(), 0.0);
      for (std::size_t y = y0; y < y1; ++y) {
        for (std::size_t i = 0; i <= kCount; ++i) {
          const std::uint8_t* rgb = (i < kCount ? *a[i] : b).Row(static_cast<int>(y)).data() + c0 * 3;
          for (std::size_t x = 0; x < inputs; ++x) luma[i][x] = Luma(rgb + x * 3);
        }
        for (std::size_t i = 0; i < kCount; ++i) {
          double* const out[kMoments] = {plane(strip, y, planeOf(i, kX)), plane(strip, y, planeOf(i, kY)),
                                         plane(strip, y, planeOf(i, kXX)), plane(strip, y, planeOf(i, kYY)),
                                         plane(strip, y, planeOf(i, kXY))};
          if (i == 0) {
            AcrossAvx2<kFullRadius>(luma[i].data(), luma[kCount].data(), weights, columns, out);
          } else {
            AcrossAvx2<kFullRadius, false>(luma[i].data(), luma[kCount].data(), weights, columns, out);
          }
        }
        if (y + 1 < kTaps) continue;
        const std::size_t top = y + 1 - kTaps;
        for (std::size_t p = 0; p < kPlanes; ++p) {
          const double* rows[kTaps];
          for (std::size_t t = 0; t < kTaps; ++t) rows[t] = plane(strip, top + t, p);
          DownFullAvx2(rows, weights, columns, down[p].data());
        }
        for (std::size_t i = 0; i < kCount; ++i) {
          const double* const moments[kMoments] = {down[planeOf(i, kX)].data(), down[planeOf(i, kY)].data(),
                                                   down[planeOf(i, kXX)].data(), down[planeOf(i, kYY)].data(),
                                                   down[planeOf(i, kXY)].data()};
          double* const values = &map[(i * kBlock + (y - y0)) * stride + c0];
          for (std::size_t o = 0; o < columns; o += 4) {
            _mm256_storeu_pd(values + o, MapValues(moments, o, static_cast<long long>(columns - o)));
          }
        }
      }
    }
    // The block's output rows added up in order, as the row loop adds them.
    for (std::size_t y = std::max(y0, kTaps - 1); y < y1; ++y) {
      for (std::size_t i = 0; i < kCount; ++i) {
        const double* values = &map[(i * kBlock + (y - y0)) * stride];
        for (std::size_t o = 0; o < outWidth; o += 4) sums[i] = _mm256_add_pd(sums[i], _mm256_loadu_pd(values + o));
      }
    }
  }
  std::array<double, kCount> figures{};
  for (std::size_t i = 0; i < kCount; ++i) {
    double totals[4];
    _mm256_storeu_pd(totals, sums[i]);
    figures[i] = MeanOfMap(TotalOfLanes(totals), outWidth, outHeight);
  }
  return figures;
}
#endif

}  // namespace

namespace {

double SsimFast(const RgbImage& a, const RgbImage& b) {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  // Pictures whose sides both take the full window are worked in strips.
  if (b.width > 2 * kFullRadius && b.height > 2 * kFullRadius) return SsimStripsAvx2<1>({&a}, b)[0];
  return SsimAvx2(a, b);
#else
  return SsimPortable(a, b);
#endif
}

std::array<double, 2> SsimAgainstOneFast(const RgbImage& a1, const RgbImage& a2, const RgbImage& b) {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  if (b.width > 2 * kFullRadius && b.height > 2 * kFullRadius) return SsimStripsAvx2<2>({&a1, &a2}, b);
#endif
  return {SsimFast(a1, b), SsimFast(a2, b)};
}

std::array<double, 2> SsimAgainstOnePortable(const RgbImage& a1, const RgbImage& a2, const RgbImage& b) {
  return {SsimPortable(a1, b), SsimPortable(a2, b)};
}

}  // namespace

const graphics::KernelPair<SsimFunction>& SsimKernels() {
  static constexpr graphics::KernelPair<SsimFunction> kernels{SsimPortable, SsimFast};
  return kernels;
}

const graphics::KernelPair<SsimAgainstOneFunction>& SsimAgainstOneKernels() {
  static constexpr graphics::KernelPair<SsimAgainstOneFunction> kernels{SsimAgainstOnePortable, SsimAgainstOneFast};
  return kernels;
}

std::array<double, 2> SsimAgainstOne(const RgbImage& a1, const RgbImage& a2, const RgbImage& b) {
  CheckComparable(a1, b);
  CheckComparable(a2, b);
  return SsimAgainstOneKernels().Chosen()(a1, a2, b);
}

double Ssim(const RgbImage& a, const RgbImage& b) {
  CheckComparable(a, b);
  return SsimKernels().Chosen()(a, b);
}

}  // namespace velmora::compare
