#include "compare/srgb_encoding.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velmora::compare {

namespace {

double DecodeSrgb(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// The linear values at which the nearest encoded byte steps up: a value takes the byte that
// counts the steps at or below it, which rounds to nearest in the encoded scale. A last step
// beyond the scale lets the lookup below compare without asking whether it is at the top.
const std::array<float, 256>& EncodeSteps() {
  static const std::array<float, 256> steps = [] {
    std::array<float, 256> s{};
    for (int b = 1; b < 256; ++b)
      s[static_cast<std::size_t>(b - 1)] = static_cast<float>(DecodeSrgb((b - 0.5) / 255.0));
    s[255] = 2.0f;
    return s;
  }();
  return steps;
}

// The encoded byte of each 1/4096 of the linear scale's start: a bin is narrower than the
// closest two steps (1 / (255 x 12.92) apart), so it holds at most one, and one comparison
// finishes the lookup. Whole ints, so that eight of them can be gathered at once.
constexpr int kEncodeBins = 4096;
const std::array<std::int32_t, kEncodeBins + 1>& EncodeBins() {
  static const std::array<std::int32_t, kEncodeBins + 1> bins = [] {
    std::array<std::int32_t, kEncodeBins + 1> b{};
    const auto& steps = EncodeSteps();
    for (int i = 0; i <= kEncodeBins; ++i) {
      const float v = static_cast<float>(i) / kEncodeBins;
      b[static_cast<std::size_t>(i)] =
          static_cast<std::int32_t>(std::upper_bound(steps.begin(), steps.end() - 1, v) - steps.begin());
    }
    return b;
  }();
  return bins;
}

// The step each bin's byte is held against: EncodeSteps()[EncodeBins()[i]], kept beside the
// bins so that both lookups of a value go by its bin and the second need not wait on the first.
const std::array<float, kEncodeBins + 1>& EncodeBinSteps() {
  static const std::array<float, kEncodeBins + 1> binSteps = [] {
    std::array<float, kEncodeBins + 1> s{};
    for (std::size_t i = 0; i <= kEncodeBins; ++i) s[i] = EncodeSteps()[static_cast<std::size_t>(EncodeBins()[i])];
    return s;
  }();
  return binSteps;
}

// Linear light to the nearest encoded byte. The comparison is added, not branched on: whether
// a value lies above its bin's step goes by the picture, as often one way as the other.
// A value that is not a number (a colour divided by a vanishing weight) encodes as 0.
class SrgbEncoder {
 public:
  SrgbEncoder() : bins_(EncodeBins().data()), steps_(EncodeSteps().data()) {}
  std::uint8_t operator()(float linear) const {
    const float v = linear > 0 ? std::min(linear, 1.0f) : 0.0f;
    const std::int32_t b = bins_[static_cast<std::size_t>(v * kEncodeBins)];
    return static_cast<std::uint8_t>(b + (v >= steps_[b] ? 1 : 0));
  }

 private:
  const std::int32_t* bins_;
  const float* steps_;
};

// Half a byte and a little more: an alpha that should be exactly half (a pixel half covered by
// a mask, filtered) comes out of a float sum a few units of its last place either side of it,
// and must still round up, to the byte that counts as covered (kMaskCoverage).
constexpr float kAlphaHalfUp = 0.5f + 1.0f / 256.0f;

// The straight alpha byte of a weight: clamped to 0..1 (0 for one that is not a number),
// rounded half up.
inline std::uint8_t AlphaByte(float weight) {
  const float alpha = weight > 0 ? std::min(weight, 1.0f) : 0.0f;
  return static_cast<std::uint8_t>(static_cast<int>(alpha * 255.0f + kAlphaHalfUp));
}

}  // namespace

const std::array<float, 256>& LinearOfEncoded() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<float>(DecodeSrgb(i / 255.0));
    return t;
  }();
  return table;
}

void EncodeRgbaRowPortable(const float* const planes[4], bool alpha, std::size_t from, std::size_t width,
                           std::uint8_t* out) {
  const SrgbEncoder encode;
  for (std::size_t x = from; x < width; ++x) {
    float unweight = 1.0f;
    std::uint8_t opacity = 255;
    if (alpha) {
      const float weight = planes[3][x];
      unweight = weight > 0 ? 1.0f / weight : 0.0f;
      opacity = AlphaByte(weight);
    }
    for (std::size_t c = 0; c < 3; ++c) out[x * 4 + c] = encode(alpha ? planes[c][x] * unweight : planes[c][x]);
    out[x * 4 + 3] = opacity;
  }
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
namespace {

// v clamped to 0..1: max(v, 0) takes 0 for a v that is not a number, and min(., 1) keeps it.
__attribute__((target("avx2"))) inline __m256 ClampUnit(__m256 v) {
  return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
}

// The same eight pixels at a time, the lookups gathered, on processors that have AVX2 (chosen
// at run time). Every step is the one above, unfused, so the bytes are the same.
__attribute__((target("avx2"))) void EncodeRgbaRowAvx2(const float* const planes[4], bool alpha, std::size_t width,
                                                       std::uint8_t* out) {
  const std::int32_t* bins = EncodeBins().data();
  const float* binSteps = EncodeBinSteps().data();
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const __m256 scale = _mm256_set1_ps(static_cast<float>(kEncodeBins));
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    __m256 unweight = one;
    __m256i packed = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (alpha) {
      const __m256 weight = _mm256_loadu_ps(planes[3] + x);
      unweight = _mm256_and_ps(_mm256_div_ps(one, weight), _mm256_cmp_ps(weight, zero, _CMP_GT_OQ));
      const __m256 opacity =
          _mm256_add_ps(_mm256_mul_ps(ClampUnit(weight), _mm256_set1_ps(255.0f)), _mm256_set1_ps(kAlphaHalfUp));
      packed = _mm256_slli_epi32(_mm256_cvttps_epi32(opacity), 24);
    }
    for (int c = 0; c < 3; ++c) {
      __m256 v = _mm256_loadu_ps(planes[c] + x);
      if (alpha) v = _mm256_mul_ps(v, unweight);
      v = ClampUnit(v);
      const __m256i bin = _mm256_cvttps_epi32(_mm256_mul_ps(v, scale));
      __m256i b = _mm256_i32gather_epi32(bins, bin, 4);
      const __m256 step = _mm256_i32gather_ps(binSteps, bin, 4);
      b = _mm256_sub_epi32(b, _mm256_castps_si256(_mm256_cmp_ps(v, step, _CMP_GE_OQ)));
      packed = _mm256_or_si256(packed, _mm256_slli_epi32(b, 8 * c));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4), packed);
  }
  EncodeRgbaRowPortable(planes, alpha, x, width, out);
}

}  // namespace
#endif

namespace {

void EncodeRgbaRowPlain(const float* const planes[4], bool alpha, std::size_t width, std::uint8_t* out) {
  EncodeRgbaRowPortable(planes, alpha, 0, width, out);
}

}  // namespace

const graphics::KernelPair<EncodeRgbaRowFunction>& EncodeRgbaRowKernels() {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static constexpr graphics::KernelPair<EncodeRgbaRowFunction> kernels{EncodeRgbaRowPlain, EncodeRgbaRowAvx2};
#else
  static constexpr graphics::KernelPair<EncodeRgbaRowFunction> kernels{EncodeRgbaRowPlain, EncodeRgbaRowPlain};
#endif
  return kernels;
}

void EncodeRgbaRow(const float* const planes[4], bool alpha, std::size_t width, std::uint8_t* out) {
  EncodeRgbaRowKernels().Chosen()(planes, alpha, width, out);
}

}  // namespace velmora::compare
