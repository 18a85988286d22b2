// The reference filter's vector kernels: a row's planes filtered across, and rows filtered
// down, each in a plain version and, on processors that have them, one with AVX2 and fused
// multiply-adds, chosen at run time.
#pragma once

#include <cstddef>
#include <vector>

#include "compare/reference_resampler_model.h"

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

}  // namespace velmora::compare::resampling
