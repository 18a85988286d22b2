/*
 * Turns finished boxed rows into encoded picture rows. For each boxed row, a group gathers the
 * output rows it completes across its heights, filters them down together into a shared buffer,
 * then hands each result to the outputs of that height, which filter it across and encode it into
 * their pictures. The down pass runs once per height entry, however many outputs share it.
 */
#include "compare/reference_resampler_schedule.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "compare/srgb_encoding.h"

namespace velmora::compare {

using resampling::DownJob;
using resampling::Taps;

ReferenceResampler::Output::Output(ReferenceSize s, std::shared_ptr<const Taps> acrossTaps, int channels)
    : size(s),
      across(std::move(acrossTaps)),
      filtered(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(channels)) {}

void ReferenceResampler::Output::Finish(int oy, const float* down, std::size_t planeStride, int channels) {
  const auto width = static_cast<std::size_t>(size.width);
  resampling::FilterPlanesAcross(*across, down, planeStride, channels, filtered.data(), width);
  // Flipped rows are stored from the end: with a height of 100, oy 0 lands in picture row 99.
  const auto row = static_cast<std::size_t>(flipped ? size.height - 1 - oy : oy);
  std::uint8_t* const out = picture + row * width * RgbaImage::kChannels;
  const float* const planes[4] = {&filtered[0], &filtered[width], &filtered[2 * width],
                                  channels == 4 ? &filtered[3 * width] : nullptr};
  EncodeRgbaRow(planes, channels == 4, width, out);
}

ReferenceResampler::Height::Height(int h, int srcHeight, int boxY, ReferenceFilter f, std::pmr::memory_resource* memory)
    : height(h), filter(f), down(resampling::ComputeTaps(srcHeight, h, boxY, 1, f, memory)) {}

int ReferenceResampler::Height::MostTaps() const { return *std::max_element(down.count.begin(), down.count.end()); }

void ReferenceResampler::Group::FinishReadyRows() {
  ready.clear();
  tapRows.clear();
  for (const auto& h : heights) {
    for (; h->NextRowReady(boxedRow); ++h->nextRow) {
      const std::size_t o = static_cast<std::size_t>(h->nextRow);
      // An index into tapRows is kept, not a pointer, since later pushes may move the vector's
      // storage.
      ready.push_back(Ready{h.get(), h->nextRow, tapRows.size()});
      for (int t = 0; t < h->down.count[o]; ++t) tapRows.push_back(BoxedRow(h->down.first[o] + t));
    }
  }
  // The last row completes the bottom rows of every height at once: they are made a batch at
  // a time, so that the work memory stays that of an ordinary row.
  constexpr std::size_t kBatch = 32;
  // With 70 rows ready, the batches hold 32, 32 and 6.
  for (std::size_t from = 0; from < ready.size(); from += kBatch) {
    const std::size_t count = std::min(kBatch, ready.size() - from);
    // Sized before the jobs take pointers into it, so that these stay valid through the batch.
    filtered.resize(count * rowFloats);
    jobs.clear();
    for (std::size_t j = 0; j < count; ++j) {
      const Ready& r = ready[from + j];
      const Taps& down = r.height->down;
      const std::size_t o = static_cast<std::size_t>(r.row);
      jobs.push_back(DownJob{&tapRows[r.firstTap], &down.weights[static_cast<std::size_t>(down.offset[o])],
                             down.count[o], &filtered[j * rowFloats]});
    }
    // The most taps first: neighbours then share most of their rows, and are made in pairs.
    std::stable_sort(jobs.begin(), jobs.end(), [](const DownJob& a, const DownJob& b) { return a.taps > b.taps; });
    resampling::FilterDown(jobs, rowFloats);
    // The sort reordered jobs only, and each job carries its own out pointer, so slot j still
    // belongs to ready[from + j].
    for (std::size_t j = 0; j < count; ++j) {
      for (Output* out : ready[from + j].height->outputs) {
        out->Finish(ready[from + j].row, &filtered[j * rowFloats], planeStride, channels);
      }
    }
  }
}

}  // namespace velmora::compare
