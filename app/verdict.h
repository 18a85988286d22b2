// The comparison window's one-line verdict: which method's thumbnail is closer to its
// reference, by SSIM (PSNR follows the mean squared error, which one bright pixel can sway).
#pragma once

#include <QString>

namespace velmora::app {

// "ScaleImage is closer to the reference: SSIM 0.982 against 0.617"; SSIMs that print alike
// at three decimals are a tie.
QString VerdictText(double smoothSsim, double stretchedSsim);

}  // namespace velmora::app
