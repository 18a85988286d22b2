#include "verdict.h"

#include "compare_texts.h"

namespace velmora::app {

QString VerdictText(double smoothSsim, double stretchedSsim) {
  const QString smooth = QString::number(smoothSsim, 'f', 3), stretched = QString::number(stretchedSsim, 'f', 3);
  if (smooth == stretched) return QString::fromUtf8(text::kVerdictTie).arg(smooth);
  const bool smoothCloser = smoothSsim > stretchedSsim;
  return QString::fromUtf8(text::kVerdict)
      .arg(QString::fromUtf8(smoothCloser ? text::kScaleImage : text::kStretchDraw), smoothCloser ? smooth : stretched,
           smoothCloser ? stretched : smooth);
}

}  // namespace velmora::app
