// The figures' vector kernels, each as its plain and its fast version (graphics/core/
// vector_kernels.h): the figures run the chosen one, the tests hold the two equal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "compare/rgb_image.h"
#include "graphics/core/vector_kernels.h"

namespace velmora::compare {

// The sum over i below n of (a[i] - b[i])^2: PSNR's error, exact in either version.
using SumOfSquaresFunction = std::uint64_t (*)(const std::uint8_t* a, const std::uint8_t* b, std::size_t n);
const graphics::KernelPair<SumOfSquaresFunction>& SumOfSquaresKernels();

// Ssim and SsimAgainstOne (quality.h), their pictures already checked comparable.
using SsimFunction = double (*)(const RgbImage& a, const RgbImage& b);
const graphics::KernelPair<SsimFunction>& SsimKernels();
using SsimAgainstOneFunction = std::array<double, 2> (*)(const RgbImage& a1, const RgbImage& a2, const RgbImage& b);
const graphics::KernelPair<SsimAgainstOneFunction>& SsimAgainstOneKernels();

}  // namespace velmora::compare
