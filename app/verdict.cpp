#include "verdict.h"

#include <cmath>

#include "compare_texts.h"

namespace velmora::app {
namespace {

double FourDecimals(double ssim) { return std::round(ssim * 10000) / 10000; }

QString Ssim(double ssim) { return QString::number(ssim, 'f', 4); }

}  // namespace

SsimGap SizeOfGap(double gap, double margin) {
  gap = std::abs(gap);
  // A hair above the rounding of four decimals, so that a gap printed as the margin is within it.
  constexpr double kRounding = 1e-9;
  if (gap <= margin + kRounding) return SsimGap::Within;
  return gap <= 4 * margin + kRounding ? SsimGap::Slight : SsimGap::Clear;
}

QString VerdictText(double smoothSsim, double stretchedSsim, double margin) {
  const double smooth = FourDecimals(smoothSsim), stretched = FourDecimals(stretchedSsim);
  const QString reference = QString::fromUtf8(text::kReferenceInWords);
  const QString marginText = QString::number(margin, 'g', 6);
  const SsimGap gap = SizeOfGap(smooth - stretched, margin);
  if (gap == SsimGap::Within) {
    return QString::fromUtf8(text::kVerdictTie)
        .arg(QString::fromUtf8(text::kStretchDraw), QString::fromUtf8(text::kScaleImage), reference, Ssim(stretched),
             Ssim(smooth), marginText);
  }
  const bool smoothCloser = smooth > stretched;
  return QString::fromUtf8(text::kVerdict)
      .arg(QString::fromUtf8(smoothCloser ? text::kScaleImage : text::kStretchDraw),
           QString::fromUtf8(gap == SsimGap::Clear ? text::kClearly : text::kSlightly), reference,
           Ssim(smoothCloser ? smooth : stretched), Ssim(smoothCloser ? stretched : smooth),
           Ssim(std::abs(smooth - stretched)), marginText);
}

}  // namespace velmora::app
