// The reference resampler's intake: rows converted to linear light and summed into each
// group's boxes, in the order they come. What is made of them, and when, is its schedule
// (reference_resampler_schedule.h).
#include "compare/reference_resampler.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <new>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "compare/messages.h"
#include "compare/reference_resampler_model.h"
#include "compare/reference_resampler_schedule.h"
#include "compare/srgb_encoding.h"

namespace velmora::compare {

using resampling::BoxFor;
using resampling::ComputeTaps;
using resampling::kAcrossPad;
using resampling::Taps;
using resampling::TapsBytes;

ReferenceResampler::ReferenceResampler(int sourceWidth, int sourceHeight, std::span<const ReferenceSize> sizes,
                                       bool alpha)
    : width_(sourceWidth), height_(sourceHeight), alpha_(alpha) {
  CheckSizes(sourceWidth, sourceHeight, sizes);
  // Every filter's taps in one block, as the pictures below: a sweep's are megabytes.
  std::set<std::tuple<int, int, int, ReferenceFilter>> downs, acrosses;  // by box, box, side and filter
  for (const ReferenceSize& s : sizes) {
    const int boxX = BoxFor(sourceWidth, s.width), boxY = BoxFor(sourceHeight, s.height);
    downs.emplace(boxX, boxY, s.height, s.filter);
    acrosses.emplace(boxX, 0, s.width, s.filter);
  }
  std::size_t tapsBytes = 0;
  const auto reserve = [&tapsBytes](std::size_t bytes) {  // past what memory holds: no block
    tapsBytes = bytes > SIZE_MAX - tapsBytes ? SIZE_MAX : tapsBytes + bytes;
  };
  for (const auto& [boxX, boxY, height, filter] : downs) reserve(TapsBytes(sourceHeight, height, boxY, 1, filter));
  for (const auto& [boxX, unused, width, filter] : acrosses) {
    reserve(TapsBytes(sourceWidth, width, boxX, kAcrossPad, filter));
  }
  if (tapsBytes < SIZE_MAX) tapsBlock_.resize(tapsBytes);
  tapsMemory_ = std::make_unique<std::pmr::monotonic_buffer_resource>(tapsBlock_.data(), tapsBlock_.size());
  // By width, box and filter.
  std::map<std::tuple<int, int, ReferenceFilter>, std::shared_ptr<const Taps>> acrossTaps;
  for (const ReferenceSize& s : sizes) {
    const int boxX = BoxFor(sourceWidth, s.width), boxY = BoxFor(sourceHeight, s.height);
    auto group =
        std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g->boxX == boxX && g->boxY == boxY; });
    if (group == groups_.end()) {
      auto g = std::make_unique<Group>();
      g->boxX = boxX;
      g->boxY = boxY;
      g->boxedWidth = (sourceWidth + boxX - 1) / boxX;
      g->boxedHeight = (sourceHeight + boxY - 1) / boxY;
      g->firstBoxRows = boxY;
      g->channels = alpha ? 4 : 3;
      g->planeStride = static_cast<std::size_t>(g->boxedWidth) + kAcrossPad;
      g->rowFloats = g->planeStride * static_cast<std::size_t>(g->channels);
      groups_.push_back(std::move(g));
      group = groups_.end() - 1;
    }
    Group& g = **group;
    // Sizes of one width (a sweep's two methods mostly share theirs) filter across alike.
    const std::tuple key{s.width, boxX, s.filter};
    auto taps = acrossTaps.find(key);
    if (taps == acrossTaps.end()) {
      taps = acrossTaps
                 .emplace(key, std::make_shared<const Taps>(
                                   ComputeTaps(sourceWidth, s.width, boxX, kAcrossPad, s.filter, tapsMemory_.get())))
                 .first;
    }
    g.outputs.push_back(std::make_unique<Output>(s, taps->second, g.channels));
    Output* output = g.outputs.back().get();
    // The further filters share the group's boxed rows, and filter them down by their own taps.
    auto height = std::find_if(g.heights.begin(), g.heights.end(),
                               [&](const auto& h) { return h->height == s.height && h->filter == s.filter; });
    if (height == g.heights.end()) {
      g.heights.push_back(std::make_unique<Height>(s.height, sourceHeight, boxY, s.filter, tapsMemory_.get()));
      height = g.heights.end() - 1;
    }
    (*height)->outputs.push_back(output);
    outputs_.push_back(output);
  }
  for (const auto& g : groups_) {
    for (const auto& h : g->heights) g->ringRows = std::max(g->ringRows, h->MostTaps());
    g->ring.assign(static_cast<std::size_t>(g->ringRows) * g->rowFloats, 0.0f);
  }
  if (groups_.size() > 1) linear_.resize(4 * static_cast<std::size_t>(sourceWidth));
  std::size_t total = 0;
  for (const Output* o : outputs_) {
    const std::size_t bytes = ImageBytes(o->size.width, o->size.height, RgbaImage::kChannels);
    if (bytes > SIZE_MAX - total) throw std::bad_alloc();
    total += bytes;
  }
  pictures_.resize(total);
  std::size_t at = 0;
  for (Output* o : outputs_) {
    o->picture = pictures_.data() + at;
    at += ImageBytes(o->size.width, o->size.height, RgbaImage::kChannels);
  }
}

void ReferenceResampler::CheckSizes(int sourceWidth, int sourceHeight, std::span<const ReferenceSize> sizes) {
  if (sourceWidth < 1 || sourceHeight < 1) throw std::invalid_argument(msg::kEmptyImage);
  for (const ReferenceSize& s : sizes) {
    if (s.width < 1 || s.height < 1 || s.width > kMaxReferenceSide || s.height > kMaxReferenceSide) {
      throw std::invalid_argument(msg::kBadThumbnailSize);
    }
  }
}

ReferenceResampler::~ReferenceResampler() = default;

void ReferenceResampler::NextRow(int y) {
  if (rowsSeen_ == 0 && height_ > 1 && y == height_ - 1) {
    decreasing_ = true;
    for (Output* o : outputs_) o->flipped = true;
    // Counted from the bottom, the boxes are those of rows coming top-down, and each output
    // row takes the taps of its mirror image: the same reference whichever way the rows come.
    for (const auto& g : groups_) {
      const int rest = height_ % g->boxY;
      g->firstBoxRows = rest ? rest : g->boxY;
      for (const auto& h : g->heights) resampling::MirrorTaps(h->down, g->boxedHeight);
    }
  }
  const int expected = decreasing_ ? height_ - 1 - rowsSeen_ : rowsSeen_;
  if (rowsSeen_ >= height_ || y != expected) throw std::logic_error("reference rows out of order");
}

// Row y into every group's boxes. Read(x, r, g, b) adds pixel x's colours in linear light,
// weighted by its alpha, and returns the alpha (1 for an opaque pixel).
template <class Read>
void ReferenceResampler::Add(int y, const Read& read) {
  NextRow(y);
  ++rowsSeen_;
  if (groups_.size() == 1) return SumIntoGroups(read);
  // Several groups read the row converted once. Each box still adds its pixels' values one by
  // one from 0, as a group alone does, so a size's reference is the same bytes whatever sizes
  // it is made with.
  const auto width = static_cast<std::size_t>(width_);
  float* const linear = linear_.data();
  for (std::size_t x = 0; x < width; ++x) {
    float r = 0, g = 0, b = 0;
    linear[3 * width + x] = read(static_cast<int>(x), r, g, b);
    linear[x] = r;
    linear[width + x] = g;
    linear[2 * width + x] = b;
  }
  SumIntoGroups([linear, width](int x, float& r, float& g, float& b) {
    const auto at = static_cast<std::size_t>(x);
    r += linear[at], g += linear[width + at], b += linear[2 * width + at];
    return linear[3 * width + at];
  });
}

// Sums the row into each group's boxes. Read(x, r, g, b) adds pixel x's colours in linear
// light, weighted by its alpha, and returns the alpha (1 for an opaque pixel).
template <class Read>
void ReferenceResampler::SumIntoGroups(const Read& read) {
  for (const auto& group : groups_) {
    Group& g = *group;
    float* sums = g.BoxedRow(g.boxedRow);
    if (g.rowsInBox == 0) std::fill(sums, sums + g.rowFloats, 0.0f);
    float* red = sums;
    float* green = sums + g.planeStride;
    float* blue = sums + 2 * g.planeStride;
    float* weight = g.channels == 4 ? sums + 3 * g.planeStride : nullptr;
    const int boxX = g.boxX;
    for (int b = 0, x0 = 0; b < g.boxedWidth; ++b, x0 += boxX) {
      const int x1 = std::min(x0 + boxX, width_);
      float r = 0, gr = 0, bl = 0, a = 0;
      for (int x = x0; x < x1; ++x) a += read(x, r, gr, bl);
      const auto at = static_cast<std::size_t>(b);
      red[at] += r, green[at] += gr, blue[at] += bl;
      if (weight) weight[at] += a;
    }
    if (++g.rowsInBox == (g.boxedRow == 0 ? g.firstBoxRows : g.boxY) || rowsSeen_ == height_) {
      g.FinishReadyRows();
      g.rowsInBox = 0;
      ++g.boxedRow;
    }
  }
}

void ReferenceResampler::AddRow(int y, const std::uint8_t* pixels, Layout layout) {
  if (!alpha_ && (layout == Layout::Bgra || layout == Layout::Rgba)) {
    throw std::logic_error("rows with alpha for references without it");
  }
  const float* linear = LinearOfEncoded().data();
  constexpr float kByte = 1.0f / 255.0f;
  switch (layout) {
    case Layout::Bgr:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 3;
        r += linear[p[2]], g += linear[p[1]], b += linear[p[0]];
        return 1.0f;
      });
      break;
    case Layout::Bgrx:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 4;
        r += linear[p[2]], g += linear[p[1]], b += linear[p[0]];
        return 1.0f;
      });
      break;
    case Layout::Bgra:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 4;
        const float a = p[3] * kByte;
        r += linear[p[2]] * a, g += linear[p[1]] * a, b += linear[p[0]] * a;
        return a;
      });
      break;
    case Layout::Rgbx:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 4;
        r += linear[p[0]], g += linear[p[1]], b += linear[p[2]];
        return 1.0f;
      });
      break;
    case Layout::Rgba:
      Add(y, [=](int x, float& r, float& g, float& b) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * 4;
        const float a = p[3] * kByte;
        r += linear[p[0]] * a, g += linear[p[1]] * a, b += linear[p[2]] * a;
        return a;
      });
      break;
  }
}

void ReferenceResampler::AddMaskedRow(int y, const std::uint8_t* pixels, int bytesPerPixel,
                                      std::span<const std::uint8_t> mask) {
  if (!alpha_) throw std::logic_error("masked rows for references without alpha");
  const float* linear = LinearOfEncoded().data();
  const auto step = static_cast<std::size_t>(bytesPerPixel);
  const std::uint8_t* bits = mask.data();
  Add(y, [=](int x, float& r, float& g, float& b) {
    const auto at = static_cast<std::size_t>(x);
    if ((bits[at >> 3] >> (7 - (at & 7))) & 1u) return 0.0f;
    const std::uint8_t* p = pixels + at * step;
    r += linear[p[2]], g += linear[p[1]], b += linear[p[0]];
    return 1.0f;
  });
}

bool ReferenceResampler::Done() const { return rowsSeen_ == height_; }

RgbaView ReferenceResampler::Image(std::size_t index) const {
  if (!Done()) throw std::logic_error("reference taken before its last row");
  const Output& output = *outputs_.at(index);
  const std::size_t bytes = ImageBytes(output.size.width, output.size.height, RgbaImage::kChannels);
  return RgbaView(output.size.width, output.size.height, std::span<const std::uint8_t>(output.picture, bytes));
}

}  // namespace velmora::compare
