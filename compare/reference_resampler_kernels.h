// The reference filter's vector kernels: a row's planes filtered across, and rows filtered
// down, each in a plain version and one with AVX2 that gives the same bits, chosen once for
// the program (graphics/core/vector_kernels.h).
#pragma once

#include <cstddef>
#include <vector>

#include "compare/reference_resampler_model.h"
#include "graphics/core/vector_kernels.h"

namespace velmora::compare::resampling {

// One output row to filter down: its taps' rows and weights, and where it goes.
struct DownJob {
  const float* const* rows;
  const float* weights;
  int taps;
  float* out;
};

// The colour planes (and, with four channels, the alpha plane) of a row filtered across:
// plane c of in (inStride floats apart, with kAcrossPad floats of room beyond its boxes) into
// out + c x width.
void FilterPlanesAcross(const Taps& taps, const float* in, std::size_t inStride, int channels, float* out,
                        std::size_t width);

// Every job over floats 0 to rowFloats of its rows. Jobs of one boxed row come sorted by their
// number of taps, the most first.
void FilterDown(const std::vector<DownJob>& jobs, std::size_t rowFloats);

// Their two versions.
using FilterPlanesAcrossFunction = void (*)(const Taps& taps, const float* in, std::size_t inStride, int channels,
                                            float* out, std::size_t width);
const graphics::KernelPair<FilterPlanesAcrossFunction>& FilterPlanesAcrossKernels();
using FilterDownFunction = void (*)(const std::vector<DownJob>& jobs, std::size_t rowFloats);
const graphics::KernelPair<FilterDownFunction>& FilterDownKernels();

}  // namespace velmora::compare::resampling
