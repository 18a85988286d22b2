#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "compare/quality.h"

namespace velmora::compare {

namespace {

// Squares are at most 255^2, so the sum stays exact in 64 bits for any picture that fits in
// memory. Made with AVX2 where the processor has it: a sweep scores hundreds of thumbnails, and
// an exact sum is the same whichever way it is added up.
__attribute__((target_clones("avx2", "default"))) std::uint64_t SumOfSquares(const std::uint8_t* a,
                                                                             const std::uint8_t* b, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int d = int{a[i]} - int{b[i]};
    sum += static_cast<std::uint64_t>(d * d);
  }
  return sum;
}

}  // namespace

double Psnr(const RgbImage& a, const RgbImage& b) {
  CheckComparable(a, b);
  // The mean is a single rounding of the exact sum.
  const std::uint64_t sumSquares = SumOfSquares(a.rgb.data(), b.rgb.data(), a.rgb.size());
  if (sumSquares == 0) return std::numeric_limits<double>::infinity();
  const double mse = static_cast<double>(sumSquares) / static_cast<double>(a.rgb.size());
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace velmora::compare
