#include "verdict.h"

#include <algorithm>

#include "compare/enlargement.h"
#include "compare/verdict_sentence.h"

namespace velmora::app {

QString VerdictText(const compare::QualityReport& report, double margin) {
  const compare::PictureVerdict verdicts[] = {compare::JudgeReport(report, margin)};
  // The thumbnail's longer side is the size it was made at.
  const int size = std::max(report.smooth.thumbnail.width, report.smooth.thumbnail.height);
  const compare::Scaling scalings[] = {compare::ScalingAt(std::max(report.sourceWidth, report.sourceHeight), size)};
  return QString::fromStdString(compare::VerdictSentence(compare::TallyGroups(verdicts, scalings), margin));
}

}  // namespace velmora::app
