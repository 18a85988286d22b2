// The reference filter's model: which boxed source indices each output index reads, and with
// what weights. Mitchell-Netravali, B = C = 1/3, edges clamped; where a side shrinks 16 times
// or more, its indices are first summed in boxes and each box takes the mean of the filter's
// weights over its members. Other filters (ReferenceFilter) are modelled alike. The resampler's schedule
// (reference_resampler_schedule.h) holds the taps and its kernels (reference_resampler_kernels.h) apply them.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

#include "compare/reference_resampler.h"
#include "graphics/core/vector_kernels.h"

namespace velmora::compare::resampling {

// Across a row of boxes, at least kAcrossPad floats beyond the last box: the taps of each
// output are padded with zero weights to a multiple of kAcrossPad and read whole vectors.
inline constexpr int kAcrossPad = 8;

// The filter's taps from one output index onto the boxes of source indices: the weights of
// the source indices it reaches (the edges clamped), each divided among its box's members
// (a box holds their sum), normalised to sum to one; with pad, each output's weights are
// followed by zeros up to a multiple of pad.
struct Taps {
  explicit Taps(std::pmr::memory_resource* memory) : first(memory), count(memory), offset(memory), weights(memory) {}
  std::pmr::vector<int> first, count, offset;
  std::pmr::vector<float> weights;
};

// The most the taps of dstLength outputs hold, in bytes, with room for aligning their vectors.
std::size_t TapsBytes(int srcLength, int dstLength, int box, int pad, ReferenceFilter filter);

// The taps of dstLength outputs over srcLength source indices summed in boxes of box; the
// taps' own memory comes from memory.
Taps ComputeTaps(int srcLength, int dstLength, int box, int pad, ReferenceFilter filter,
                 std::pmr::memory_resource* memory);

// The taps turned end for end, over boxedLength boxes: output o takes the weights of output
// dstLength - 1 - o, reversed, on the boxes mirrored. Rows that come bottom-up are filtered
// with these, on boxes counted from the bottom, so that a picture's reference is the same
// whichever way its rows come.
void MirrorTaps(Taps& taps, int boxedLength);

// Its two versions: the same loops, the fast one built for AVX2.
using ComputeTapsFunction = Taps (*)(int srcLength, int dstLength, int box, int pad, ReferenceFilter filter,
                                     std::pmr::memory_resource* memory);
const graphics::KernelPair<ComputeTapsFunction>& ComputeTapsKernels();

// Source indices per box: at most an eighth of a thumbnail pixel, so that the filter reads at
// least 32 boxes across its width; no boxes where the picture shrinks less than 16 times.
int BoxFor(int srcLength, int dstLength);

}  // namespace velmora::compare::resampling
