#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "compare/quality.h"

namespace velmora::compare {

double Psnr(const RgbImage& a, const RgbImage& b) {
  CheckComparable(a, b);
  // Squares are at most 255^2, so the sum stays exact in 64 bits for any picture that
  // fits in memory; the mean is then a single rounding.
  std::uint64_t sumSquares = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const int d = int{a.rgb[i]} - int{b.rgb[i]};
    sumSquares += static_cast<std::uint64_t>(d * d);
  }
  if (sumSquares == 0) return std::numeric_limits<double>::infinity();
  const double mse = static_cast<double>(sumSquares) / static_cast<double>(a.rgb.size());
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace velmora::compare
