// The comparison window's one-line verdict: which method's thumbnail is closer to its
// reference, by SSIM (PSNR follows the mean squared error, which one bright pixel can sway),
// what the reference is, and how large the gap is against the margin.
#pragma once

#include <QString>

namespace velmora::app {

// The SSIM gap at or under which the two methods count as equally close: another careful
// reference filter moves a thumbnail's SSIM by about this much.
inline constexpr double kSsimMargin = 0.005;

// How large a gap between the two SSIMs is, in margins: within one it is no gap; up to four it
// is slight, since a change of reference can undo it; beyond that it is clear.
enum class SsimGap { Within, Slight, Clear };
SsimGap SizeOfGap(double gap, double margin);

// "ScaleImage is clearly closer to the reference, a carefully filtered thumbnail of the same
// picture: SSIM 0.9821 against 0.6171, a gap of 0.3650 (0.005 or less counts as equal)", from
// the SSIMs as the panes show them (four decimals).
QString VerdictText(double smoothSsim, double stretchedSsim, double margin = kSsimMargin);

}  // namespace velmora::app
