#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "compare/figure_kernels.h"
#include "compare/quality.h"

namespace velmora::compare {

namespace {

// Squares are at most 255^2, so the sum stays exact in 64 bits for any picture that fits in
// memory. Made with AVX2 where the processor has it (graphics/core/vector_kernels.h): a sweep scores
// hundreds of thumbnails, and an exact sum is the same whichever way it is added up.
[[gnu::always_inline]] inline std::uint64_t SumOfSquaresOf(const std::uint8_t* a, const std::uint8_t* b,
                                                           std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int d = int{a[i]} - int{b[i]};
    sum += static_cast<std::uint64_t>(d * d);
  }
  return sum;
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
__attribute__((target("avx2"))) std::uint64_t SumOfSquaresAvx2(const std::uint8_t* a, const std::uint8_t* b,
                                                               std::size_t n) {
  return SumOfSquaresOf(a, b, n);
}
#endif

std::uint64_t SumOfSquaresPlain(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  return SumOfSquaresOf(a, b, n);
}

}  // namespace

const graphics::KernelPair<SumOfSquaresFunction>& SumOfSquaresKernels() {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static constexpr graphics::KernelPair<SumOfSquaresFunction> kernels{SumOfSquaresPlain, SumOfSquaresAvx2};
#else
  static constexpr graphics::KernelPair<SumOfSquaresFunction> kernels{SumOfSquaresPlain, SumOfSquaresPlain};
#endif
  return kernels;
}

double Psnr(const RgbImage& a, const RgbImage& b) {
  CheckComparable(a, b);
  // The mean is a single rounding of the exact sum.
  const std::uint64_t sumSquares = SumOfSquaresKernels().Chosen()(a.rgb.data(), b.rgb.data(), a.rgb.size());
  if (sumSquares == 0) return std::numeric_limits<double>::infinity();
  const double mse = static_cast<double>(sumSquares) / static_cast<double>(a.rgb.size());
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace velmora::compare
