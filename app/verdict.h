// The comparison window's one-line verdict: which method's thumbnail is closer to its
// reference, by SSIM (PSNR follows the mean squared error, which one bright pixel can sway),
// what the reference is, and how large the gap is against the margin, said as the tool's
// summary and the report's headline say it.
#pragma once

#include <QString>

#include "compare/picture_verdict.h"
#include "compare/thumbnail_quality.h"

namespace velmora::app {

// "Reduction: ScaleImage is closer, by 0.3650 SSIM. Both are held against a carefully filtered
// thumbnail of the same picture; a gap of 0.0050 SSIM or less counts as equal." A method is
// closer only by more than margin; the figures of a transparent source are those as seen on
// the page.
QString VerdictText(const compare::QualityReport& report, double margin = compare::kDefaultMargin);

}  // namespace velmora::app
