// The reference resampler's schedule: the sizes grouped by the boxes their rows are summed in,
// by height within a group, and the output rows each boxed row completes, filtered down for
// all the sizes of a height at once and then across to each width. The filter's taps come
// from its model (reference_resampler_model.h) and are applied by its kernels
// (reference_resampler_kernels.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include "compare/reference_resampler.h"
#include "compare/reference_resampler_kernels.h"
#include "compare/reference_resampler_model.h"

namespace velmora::compare {

// One size: the rows of its height filtered across to its width, and its picture.
struct ReferenceResampler::Output {
  ReferenceSize size;
  std::shared_ptr<const resampling::Taps> across;  // columns over the boxed columns, shared by a width's sizes
  std::vector<float> filtered;                     // one row filtered across, a plane per channel
  bool flipped = false;
  std::uint8_t* picture = nullptr;  // in the resampler's block: height rows of width x 4 bytes

  Output(ReferenceSize s, std::shared_ptr<const resampling::Taps> acrossTaps, int channels);

  // Output row oy, filtered down to the size's height (channels planes, planeStride floats
  // apart), filtered across and encoded: premultiplied linear light back to straight alpha
  // and encoded bytes, opaque where the rows have no alpha.
  void Finish(int oy, const float* down, std::size_t planeStride, int channels);
};

// The sizes of one height in a group: each output row is filtered down from the group's boxed
// rows once for all of them, at the boxed width, and then filtered across to each width.
// Sizes of a sweep share few heights per width (the two methods' heights differ by a pixel at
// most), and filtering down first makes the shared pass the long one.
struct ReferenceResampler::Height {
  int height;
  ReferenceFilter filter;
  resampling::Taps down;  // rows over the boxed rows
  int nextRow = 0;
  std::vector<Output*> outputs;

  Height(int h, int srcHeight, int boxY, ReferenceFilter f, std::pmr::memory_resource* memory);

  int MostTaps() const;
  // Whether the next output row's last boxed row has come.
  bool NextRowReady(int boxedRow) const {
    const std::size_t o = static_cast<std::size_t>(nextRow);
    return nextRow < height && down.first[o] + down.count[o] - 1 <= boxedRow;
  }
};

// The sizes that share a box: their rows are converted and summed once, and the last boxed
// rows are kept for the heights to filter down.
struct ReferenceResampler::Group {
  int boxX, boxY;
  int boxedWidth, boxedHeight;
  int firstBoxRows = 0;         // the rows of the first box summed: fewer when rows come bottom-up
  int channels = 4;             // red, green, blue and, with alpha, the alpha-weighted count
  std::size_t planeStride = 0;  // one channel of a boxed row, with room for kAcrossPad more
  std::size_t rowFloats = 0;    // one boxed row: a plane per channel
  std::vector<float> ring;      // the last ringRows boxed rows; the one being summed among them
  int ringRows = 0;
  int rowsInBox = 0;
  int boxedRow = 0;
  std::vector<std::unique_ptr<Height>> heights;
  std::vector<std::unique_ptr<Output>> outputs;

  // An output row of one height whose last boxed row has come.
  struct Ready {
    Height* height;
    int row;
    std::size_t firstTap;  // in tapRows
  };
  std::vector<Ready> ready;
  std::vector<const float*> tapRows;
  std::vector<resampling::DownJob> jobs;
  std::vector<float> filtered;  // the ready rows filtered down, rowFloats each

  float* BoxedRow(int b) { return &ring[static_cast<std::size_t>(b % ringRows) * rowFloats]; }

  // Filters down every output row that the boxed row just finished completes, of every height,
  // a stretch of columns at a time: the stretch of the boxed rows they read stays in the
  // nearest cache while all of them are made.
  void FinishReadyRows();
};

}  // namespace velmora::compare
