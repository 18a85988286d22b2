#include "compare/reference_resampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "compare/messages.h"
#include "compare/reference_thumbnail.h"

namespace velmora::compare {

namespace {

// Mitchell-Netravali, B = C = 1/3.
double Mitchell(double x) {
  x = std::fabs(x);
  if (x < 1.0) return (16.0 + x * x * (21.0 * x - 36.0)) / 18.0;
  if (x < 2.0) return (32.0 + x * (-60.0 + x * (36.0 - 7.0 * x))) / 18.0;
  return 0.0;
}

double DecodeSrgb(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// An sRGB-encoded byte in linear light.
const std::array<float, 256>& LinearOf() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<float>(DecodeSrgb(i / 255.0));
    return t;
  }();
  return table;
}

// The linear values at which the nearest encoded byte steps up: a value takes the byte that
// counts the steps at or below it, which rounds to nearest in the encoded scale.
const std::array<float, 255>& EncodeSteps() {
  static const std::array<float, 255> steps = [] {
    std::array<float, 255> s{};
    for (int b = 1; b < 256; ++b)
      s[static_cast<std::size_t>(b - 1)] = static_cast<float>(DecodeSrgb((b - 0.5) / 255.0));
    return s;
  }();
  return steps;
}

// The encoded byte of each 1/4096 of the linear scale's start: a bin is narrower than the
// closest two steps (1 / (255 x 12.92) apart), so it holds at most one, and one comparison
// finishes the lookup.
constexpr int kEncodeBins = 4096;
const std::array<std::uint8_t, kEncodeBins + 1>& EncodeBins() {
  static const std::array<std::uint8_t, kEncodeBins + 1> bins = [] {
    std::array<std::uint8_t, kEncodeBins + 1> b{};
    const auto& steps = EncodeSteps();
    for (int i = 0; i <= kEncodeBins; ++i) {
      const float v = static_cast<float>(i) / kEncodeBins;
      b[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(std::upper_bound(steps.begin(), steps.end(), v) - steps.begin());
    }
    return b;
  }();
  return bins;
}

std::uint8_t EncodeSrgb(float linear) {
  const float v = std::clamp(linear, 0.0f, 1.0f);
  std::uint8_t b = EncodeBins()[static_cast<std::size_t>(v * kEncodeBins)];
  if (b < 255 && v >= EncodeSteps()[b]) ++b;
  return b;
}

// The filter's taps from one output index onto the boxes of source indices: the weights of
// the source indices it reaches (the edges clamped), each divided among its box's members
// (a box holds their sum), normalised to sum to one.
struct Taps {
  std::vector<int> first, count, offset;
  std::vector<float> weights;
};

Taps ComputeTaps(int srcLength, int dstLength, int box) {
  const double scale = double(dstLength) / double(srcLength);
  const double kernelScale = std::min(scale, 1.0);
  const double radius = 2.0 / kernelScale;
  const int boxes = (srcLength + box - 1) / box;
  Taps taps;
  std::vector<double> sums;
  for (int i = 0; i < dstLength; ++i) {
    const double center = (i + 0.5) / scale - 0.5;
    const int n0 = static_cast<int>(std::floor(center - radius));
    const int n1 = static_cast<int>(std::ceil(center + radius));
    const int lo = std::clamp(n0, 0, srcLength - 1) / box;
    const int hi = std::clamp(n1, 0, srcLength - 1) / box;
    sums.assign(static_cast<std::size_t>(hi - lo + 1), 0.0);
    double total = 0;
    for (int n = n0; n <= n1; ++n) {
      const double w = Mitchell((n - center) * kernelScale);
      if (w == 0) continue;
      const int b = std::clamp(n, 0, srcLength - 1) / box;
      const int members = std::min(box, srcLength - b * box);
      sums[static_cast<std::size_t>(b - lo)] += w / members;
      total += w;
    }
    int first = 0, last = static_cast<int>(sums.size()) - 1;
    while (first < last && sums[static_cast<std::size_t>(first)] == 0) ++first;
    while (last > first && sums[static_cast<std::size_t>(last)] == 0) --last;
    taps.first.push_back(lo + first);
    taps.count.push_back(last - first + 1);
    taps.offset.push_back(static_cast<int>(taps.weights.size()));
    for (int b = first; b <= last; ++b)
      taps.weights.push_back(static_cast<float>(sums[static_cast<std::size_t>(b)] / total));
  }
  (void)boxes;
  return taps;
}

// Source indices per box: at most an eighth of a thumbnail pixel, so that the filter reads at
// least 32 boxes across its width; no boxes where the picture shrinks less than 16 times.
int BoxFor(int srcLength, int dstLength) { return std::max(1, srcLength / (8 * dstLength)); }

}  // namespace

// Filters one row across: out[x] = the sum over its taps of weight x in[first + t], 4 floats
// a pixel. Four accumulators take the taps in turn, so that the additions do not wait on each
// other; the sum of the four is the result (the order of a float sum moves its last bit only).
void FilterAcrossPortable(const Taps& taps, const float* in, float* out, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x) {
    const float* w = &taps.weights[static_cast<std::size_t>(taps.offset[x])];
    const float* p = in + static_cast<std::size_t>(taps.first[x]) * 4;
    const int count = taps.count[x];
    float a[4][4] = {};
    int t = 0;
    for (; t + 4 <= count; t += 4, p += 16) {
      for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 4; ++c) a[k][c] += w[t + k] * p[k * 4 + c];
      }
    }
    for (; t < count; ++t, p += 4) {
      for (int c = 0; c < 4; ++c) a[0][c] += w[t] * p[c];
    }
    for (int c = 0; c < 4; ++c) out[x * 4 + static_cast<std::size_t>(c)] = (a[0][c] + a[1][c]) + (a[2][c] + a[3][c]);
  }
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// The same with two pixels' taps in each 8-float register and fused multiply-adds, on
// processors that have them (chosen at run time): filtering across is most of the work of a
// sweep over many sizes.
__attribute__((target("avx2,fma"))) void FilterAcrossAvx2(const Taps& taps, const float* in, float* out,
                                                          std::size_t width) {
  const __m256i lowPair = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  const __m256i highPair = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
  for (std::size_t x = 0; x < width; ++x) {
    const float* w = &taps.weights[static_cast<std::size_t>(taps.offset[x])];
    const float* p = in + static_cast<std::size_t>(taps.first[x]) * 4;
    const int count = taps.count[x];
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
    int t = 0;
    for (; t + 4 <= count; t += 4, p += 16) {
      const __m256 four = _mm256_castps128_ps256(_mm_loadu_ps(w + t));
      a0 = _mm256_fmadd_ps(_mm256_permutevar8x32_ps(four, lowPair), _mm256_loadu_ps(p), a0);
      a1 = _mm256_fmadd_ps(_mm256_permutevar8x32_ps(four, highPair), _mm256_loadu_ps(p + 8), a1);
    }
    const __m256 both = _mm256_add_ps(a0, a1);
    __m128 sum = _mm_add_ps(_mm256_castps256_ps128(both), _mm256_extractf128_ps(both, 1));
    for (; t < count; ++t, p += 4) sum = _mm_fmadd_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(p), sum);
    _mm_storeu_ps(out + x * 4, sum);
  }
}

void FilterAcross(const Taps& taps, const float* in, float* out, std::size_t width) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2) return FilterAcrossAvx2(taps, in, out, width);
  FilterAcrossPortable(taps, in, out, width);
}
#else
void FilterAcross(const Taps& taps, const float* in, float* out, std::size_t width) {
  FilterAcrossPortable(taps, in, out, width);
}
#endif

// One size's filter over the boxed rows of its group: each boxed row is filtered across to the
// output's width, then added with its weight into the output rows it reaches; an output row is
// finished when its last boxed row has come.
struct ReferenceResampler::Output {
  ReferenceSize size;
  Taps across, down;            // columns over the boxed columns, rows over the boxed rows
  std::vector<float> filtered;  // one boxed row filtered across, 4 floats a pixel
  std::vector<float> ring;      // the open output rows, 4 floats a pixel
  int ringRows = 0;
  int nextOpen = 0, nextClose = 0;  // output rows
  bool flipped = false;
  RgbaImage image;

  Output(ReferenceSize s, int srcWidth, int srcHeight, int boxX, int boxY)
      : size(s), across(ComputeTaps(srcWidth, s.width, boxX)), down(ComputeTaps(srcHeight, s.height, boxY)) {
    filtered.resize(static_cast<std::size_t>(s.width) * 4);
    // The most output rows open at once: those whose taps reach one boxed row.
    int lo = 0;
    for (int oy = 0; oy < s.height; ++oy) {
      const std::size_t o = static_cast<std::size_t>(oy);
      while (down.first[static_cast<std::size_t>(lo)] + down.count[static_cast<std::size_t>(lo)] - 1 < down.first[o]) {
        ++lo;
      }
      ringRows = std::max(ringRows, oy - lo + 1);
    }
    ring.resize(static_cast<std::size_t>(ringRows) * filtered.size());
    image = MakeRgbaImage(s.width, s.height);
  }

  float* RingRow(int oy) { return &ring[static_cast<std::size_t>(oy % ringRows) * filtered.size()]; }

  void AddBoxedRow(int row, const float* boxed) {
    FilterAcross(across, boxed, filtered.data(), static_cast<std::size_t>(size.width));
    while (nextOpen < size.height && down.first[static_cast<std::size_t>(nextOpen)] <= row) {
      float* r = RingRow(nextOpen);
      std::fill(r, r + filtered.size(), 0.0f);
      ++nextOpen;
    }
    for (int oy = nextClose; oy < nextOpen; ++oy) {
      const std::size_t o = static_cast<std::size_t>(oy);
      const int t = row - down.first[o];
      if (t < 0 || t >= down.count[o]) continue;
      const float w = down.weights[static_cast<std::size_t>(down.offset[o] + t)];
      float* __restrict r = RingRow(oy);
      const float* __restrict in = filtered.data();
      for (std::size_t i = 0; i < filtered.size(); ++i) r[i] += w * in[i];
    }
    while (nextClose < nextOpen &&
           down.first[static_cast<std::size_t>(nextClose)] + down.count[static_cast<std::size_t>(nextClose)] - 1 <=
               row) {
      Finish(nextClose);
      ++nextClose;
    }
  }

  // Premultiplied linear light back to straight alpha and encoded bytes.
  void Finish(int oy) {
    const float* r = RingRow(oy);
    const auto out = image.Row(flipped ? size.height - 1 - oy : oy);
    for (std::size_t x = 0; x < static_cast<std::size_t>(size.width); ++x) {
      const float* p = r + x * 4;
      const float alpha = std::clamp(p[3], 0.0f, 1.0f);
      const float unweight = p[3] > 0 ? 1.0f / p[3] : 0.0f;
      for (std::size_t c = 0; c < 3; ++c) out[x * 4 + c] = EncodeSrgb(p[c] * unweight);
      out[x * 4 + 3] = static_cast<std::uint8_t>(static_cast<int>(alpha * 255.0f + 0.5f));
    }
  }
};

// The sizes that share a box: their rows are converted and summed once.
struct ReferenceResampler::Group {
  int boxX, boxY;
  int boxedWidth, boxedHeight;
  std::vector<float> sums;  // the boxed row being summed, 4 floats a box
  int rowsInBox = 0;
  int boxedRow = 0;
  std::vector<std::unique_ptr<Output>> outputs;
};

ReferenceResampler::ReferenceResampler(int sourceWidth, int sourceHeight, std::span<const ReferenceSize> sizes)
    : width_(sourceWidth), height_(sourceHeight) {
  if (sourceWidth < 1 || sourceHeight < 1) throw std::invalid_argument(msg::kEmptyImage);
  for (const ReferenceSize& s : sizes) {
    if (s.width < 1 || s.height < 1 || s.width > kMaxReferenceSide || s.height > kMaxReferenceSide) {
      throw std::invalid_argument(msg::kBadThumbnailSize);
    }
  }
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
      g->sums.resize(static_cast<std::size_t>(g->boxedWidth) * 4);
      groups_.push_back(std::move(g));
      group = groups_.end() - 1;
    }
    Group& g = **group;
    g.outputs.push_back(std::make_unique<Output>(s, sourceWidth, sourceHeight, boxX, boxY));
    outputs_.push_back(g.outputs.back().get());
  }
}

ReferenceResampler::~ReferenceResampler() = default;

void ReferenceResampler::NextRow(int y) {
  if (rowsSeen_ == 0 && height_ > 1 && y == height_ - 1) {
    decreasing_ = true;
    for (Output* o : outputs_) o->flipped = true;
  }
  const int expected = decreasing_ ? height_ - 1 - rowsSeen_ : rowsSeen_;
  if (rowsSeen_ >= height_ || y != expected) throw std::logic_error("reference rows out of order");
}

// Sums one row into the group's boxes. Read(x, r, g, b) adds pixel x's colours in linear
// light, weighted by its alpha, and returns the alpha (1 for an opaque pixel).
template <class Read>
void ReferenceResampler::Add(int y, const Read& read) {
  NextRow(y);
  ++rowsSeen_;
  for (const auto& group : groups_) {
    Group& g = *group;
    float* sums = g.sums.data();
    const int boxX = g.boxX;
    for (int b = 0, x0 = 0; b < g.boxedWidth; ++b, x0 += boxX) {
      const int x1 = std::min(x0 + boxX, width_);
      float r = 0, gr = 0, bl = 0, a = 0;
      for (int x = x0; x < x1; ++x) a += read(x, r, gr, bl);
      float* s = sums + static_cast<std::size_t>(b) * 4;
      s[0] += r, s[1] += gr, s[2] += bl, s[3] += a;
    }
    if (++g.rowsInBox == g.boxY || rowsSeen_ == height_) {
      for (const auto& o : g.outputs) o->AddBoxedRow(g.boxedRow, sums);
      std::fill(g.sums.begin(), g.sums.end(), 0.0f);
      g.rowsInBox = 0;
      ++g.boxedRow;
    }
  }
}

void ReferenceResampler::AddRow(int y, const std::uint8_t* pixels, Layout layout) {
  const float* linear = LinearOf().data();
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
  const float* linear = LinearOf().data();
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

const RgbaImage& ReferenceResampler::Image(std::size_t index) const {
  if (!Done()) throw std::logic_error("reference taken before its last row");
  return outputs_.at(index)->image;
}

}  // namespace velmora::compare
