#include "verdict.h"

#include <algorithm>

#include "compare/enlargement.h"
#include "compare/verdict_sentence.h"
#include "compare_texts.h"

namespace velmora::app {

QString VerdictText(const compare::QualityReport& report, double margin) {
  const compare::PictureVerdict verdicts[] = {compare::JudgeReport(report, margin)};
  // The thumbnail's longer side is the size it was made at.
  const int size = std::max(report.smooth.thumbnail.width, report.smooth.thumbnail.height);
  const compare::Scaling scalings[] = {compare::ScalingAt(std::max(report.sourceWidth, report.sourceHeight), size)};
  // The tool's and the page's sentence, then what the figures are held against and what the
  // margin means, for a reader who meets them here first.
  return QString::fromStdString(compare::VerdictSentence(compare::TallyGroups(verdicts, scalings), margin)) +
         QLatin1Char(' ') +
         QString::fromUtf8(text::kVerdictReference)
             .arg(QString::fromUtf8(text::kReferenceInWords), QString::number(margin, 'f', 4));
}

}  // namespace velmora::app
