// Full-reference quality figures of one thumbnail against another of the same size.
// Both throw std::invalid_argument when the pictures differ in size, are empty, or hold
// a byte count that does not match their size (see CheckComparable).
#pragma once

#include <array>

#include "compare/rgb_image.h"

namespace velmora::compare {

// Peak signal-to-noise ratio in decibels over all three channels, peak 255:
// 10 log10(255^2 / MSE). Identical pictures give +infinity.
double Psnr(const RgbImage& a, const RgbImage& b);

// Mean structural similarity (Wang, Bovik, Sheikh and Simoncelli, 2004) on the luma
// Y' = 0.299 R + 0.587 G + 0.114 B of the sRGB-encoded bytes, as doubles on 0..255:
// an 11 x 11 Gaussian window with sigma 1.5, K1 = 0.01, K2 = 0.03, L = 255, population
// (weighted) variances and covariance, and the mean of the SSIM map over the pixels
// whose window lies inside the picture (a border of 5 pixels is left out).
//
// A side shorter than 11 pixels gets a shorter window along that side only: the largest
// odd length that fits (2r + 1 with r = (side - 1) / 2), with the same Gaussian
// truncated and its weights renormalised, and a border of r left out. A 200 x 1
// thumbnail thus uses an 11 x 1 window and compares its 190 inner pixels; a 1 x 1 one
// compares luminance alone. The result is always finite and within [-1, 1].
double Ssim(const RgbImage& a, const RgbImage& b);

// {Ssim(a1, b), Ssim(a2, b)}, the same values, with b's share of the work done once: two
// thumbnails held against one reference.
std::array<double, 2> SsimAgainstOne(const RgbImage& a1, const RgbImage& a2, const RgbImage& b);

}  // namespace velmora::compare
