/*
 * Turns pairs of SSIMs into a verdict by comparing whole ten-thousandths. JudgePicture takes the
 * answer and the gap from the first pair, then puts each further pair through CloserOf with the
 * same margin to see whether the answer holds.
 */
#include "compare/picture_verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace velmora::compare {

namespace {

// In ten-thousandths, as printed: the comparison is then exact, whatever the doubles' last
// bits.
std::int64_t TenThousandths(double value) {
  // NaN would pass through the clamp, and llround gives no defined value for it.
  if (std::isnan(value)) return 0;
  return static_cast<std::int64_t>(std::llround(std::clamp(value, -2.0, 2.0) * 10000.0));
}

}  // namespace

CloserMethod CloserOf(double smoothSsim, double stretchedSsim, double margin) {
  const std::int64_t gap = TenThousandths(smoothSsim) - TenThousandths(stretchedSsim);
  const std::int64_t allowed = TenThousandths(margin);
  // A gap equal to the margin is still a tie: 0.9312 against 0.9262 gives 50, not above the 50 of
  // 0.005.
  if (gap > allowed) return CloserMethod::Smooth;
  if (-gap > allowed) return CloserMethod::Stretched;
  return CloserMethod::Equal;
}

std::string_view CloserName(CloserMethod closer) {
  switch (closer) {
    case CloserMethod::Smooth: return "ScaleImage";
    case CloserMethod::Stretched: return "StretchDraw";
    case CloserMethod::Equal: break;
  }
  return "equal";
}

PictureVerdict JudgePicture(std::span<const SsimPair> underEachReference, double margin) {
  if (underEachReference.empty()) throw std::invalid_argument("a verdict needs figures");
  PictureVerdict verdict;
  const SsimPair& first = underEachReference.front();
  verdict.closer = CloserOf(first[0], first[1], margin);
  verdict.gap = static_cast<double>(TenThousandths(first[0]) - TenThousandths(first[1])) / 10000.0;
  if (underEachReference.size() > 1) {
    bool same = true;
    for (const SsimPair& other : underEachReference.subspan(1)) {
      // Equal counts as an answer here, so a tie under one reference and a winner under another is
      // not robust.
      same = same && CloserOf(other[0], other[1], margin) == verdict.closer;
    }
    verdict.robust = same;
  }
  return verdict;
}

}  // namespace velmora::compare
