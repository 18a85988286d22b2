#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// One row's samples of the five moments, then filtered across at the output columns.
class RowMoments {
 public:
  RowMoments(std::size_t width, std::size_t outWidth) : width_(width), outWidth_(outWidth) {
    for (auto& plane : samples_) plane.resize(width);
  }

  [[gnu::always_inline]] void Filter(const std::uint8_t* a, const std::uint8_t* b, const std::vector<double>& weights,
                                     double* const out[]) {
    for (std::size_t x = 0; x < width_; ++x) {
      const double p = 0.299 * a[x * 3] + 0.587 * a[x * 3 + 1] + 0.114 * a[x * 3 + 2];
      const double q = 0.299 * b[x * 3] + 0.587 * b[x * 3 + 1] + 0.114 * b[x * 3 + 2];
      samples_[kX][x] = p;
      samples_[kY][x] = q;
      samples_[kXX][x] = p * p;
      samples_[kYY][x] = q * q;
      samples_[kXY][x] = p * q;
    }
    for (int i = 0; i < kMoments; ++i) FilterSymmetric(weights, samples_[i].data(), out[i], outWidth_);
  }

 private:
  std::size_t width_, outWidth_;
  std::vector<double> samples_[kMoments];
};

// Only pixels whose whole window lies inside the picture are averaged, so the filter
// never reads past an edge and needs no border rule: the figure equals a reference that
// reflects or clamps at the borders and then crops the window radius.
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
  std::vector<double> ring(taps * kMoments * outWidth);
  auto plane = [&](std::size_t y, int moment) { return &ring[((y % taps) * kMoments + moment) * outWidth]; };
  RowMoments across(static_cast<std::size_t>(width), outWidth);
  std::vector<double> down[kMoments];
  for (auto& p : down) p.resize(outWidth);

  double total = 0;
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    double* const slots[kMoments] = {plane(y, kX), plane(y, kY), plane(y, kXX), plane(y, kYY), plane(y, kXY)};
    across.Filter(a.Row(static_cast<int>(y)).data(), b.Row(static_cast<int>(y)).data(), weightsX, slots);
    if (y + 1 < taps) continue;
    const std::size_t top = y + 1 - taps;  // the output row's first source row
    // Down the window's rows, the two rows that share a weight added first.
    const std::size_t radius = taps / 2;
    for (int i = 0; i < kMoments; ++i) {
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
    double rowTotal = 0;
    for (std::size_t ox = 0; ox < outWidth; ++ox) {
#if defined(__clang__)
      // Unfused, so that a picture held against itself gives numerator and denominator rounded
      // alike: SSIM 1 exactly.
#pragma clang fp contract(off)
#endif
      const double ux = down[kX][ox];
      const double uy = down[kY][ox];
      const double vx = down[kXX][ox] - ux * ux;
      const double vy = down[kYY][ox] - uy * uy;
      const double vxy = down[kXY][ox] - ux * uy;
      rowTotal += ((2 * ux * uy + kC1) * (2 * vxy + kC2)) / ((ux * ux + uy * uy + kC1) * (vx + vy + kC2));
    }
    total += rowTotal;
  }
  const double mean = total / (static_cast<double>(outWidth) * static_cast<double>(outHeight));
  // Each map value lies in [-1, 1] (Cauchy-Schwarz on the weighted moments); the clamp
  // only absorbs rounding in the last bit.
  return std::clamp(mean, -1.0, 1.0);
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// The same loops on four doubles at a time with fused multiply-adds, on processors that have
// them (chosen at run time): a sweep over many sizes scores hundreds of thumbnails.
__attribute__((target("avx2,fma"))) double SsimAvx2(const RgbImage& a, const RgbImage& b) { return SsimOf(a, b); }
#endif

double SsimPortable(const RgbImage& a, const RgbImage& b) { return SsimOf(a, b); }

}  // namespace

double Ssim(const RgbImage& a, const RgbImage& b) {
  CheckComparable(a, b);
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2) return SsimAvx2(a, b);
#endif
  return SsimPortable(a, b);
}

}  // namespace velmora::compare
