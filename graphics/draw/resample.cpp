// Exactness matters more than anything here: the thumbnail is compared pixel by pixel
// with the other method's, so the rounding of every position and mean is fixed.
// This file must never be built with fast-math or with floating-point contraction.
#include "graphics/draw/resample.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/row_feed.h"
#include "graphics/draw/smooth_sink.h"

// The build adds -ffp-contract=off -fno-fast-math to this file in every target that compiles
// it (a test reads the compile commands); these stop a build that slips past that.
#if defined(__FAST_MATH__)
#error "resample.cpp must not be built with fast-math: its rounding is part of the thumbnails"
#endif
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace velmora::graphics {
namespace {

// Nearest integer, a half going to the even neighbour (the default rounding mode).
long long NearestL(long double v) { return std::llrint(v); }
long long Nearest(double v) { return std::llrint(v); }

using Block = ShrinkBlock;

}  // namespace

// Kept on purpose: docs/behaviour.md#uneven-blocks
// The quotients use extended precision: with double alone, 300 -> 200 gives blocks 3 and 4-5
// instead of 3-4 and 5. sum / count in RoundedMean is the same as forming the quotient in
// extended precision, which has bits to spare for these magnitudes.
std::vector<ShrinkBlock> ShrinkBlocks(int srcLength, int dstLength, double factor) {
  std::vector<Block> blocks(static_cast<std::size_t>(dstLength));
  const long double f = factor;
  long long start = NearestL(0.0L / f);
  for (int i = 0; i < dstLength; ++i) {
    const long long next = NearestL(static_cast<long double>(i + 1) / f);
    long long first = std::min<long long>(start, srcLength - 1);
    long long last = std::min<long long>(next - 1, srcLength - 1);
    if (last < first) last = first;
    blocks[static_cast<std::size_t>(i)] = Block{static_cast<int>(first), static_cast<int>(last)};
    start = next;
  }
  return blocks;
}

namespace {

struct Sample {
  int whole = 0;        // nearest(position)
  double fraction = 0;  // position - whole, 0 where negative
};

// Kept on purpose: docs/behaviour.md#partly-blocky-enlargement
// Source positions for an enlargement by r, in double precision as the weights are.
Sample SampleAt(int i, double ratio, int maxPosition) {
  double position = static_cast<double>(i) / ratio;
  if (maxPosition >= 0 && position > maxPosition) position = maxPosition;
  const int whole = static_cast<int>(Nearest(position));
  double fraction = position - whole;
  if (fraction < 0) fraction = 0;
  return Sample{whole, fraction};
}

}  // namespace

void Enlarge(const TBitmap& source, TBitmap& dest) {
  const int w = source.Width(), h = source.Height();
  // One ratio for both directions, from the widths.
  const double ratio = static_cast<double>(static_cast<long double>(dest.Width()) / w);
  std::vector<Sample> columns(static_cast<std::size_t>(dest.Width()));
  for (int x = 0; x < dest.Width(); ++x) columns[static_cast<std::size_t>(x)] = SampleAt(x, ratio, w - 1);
  for (int y = 0; y < dest.Height(); ++y) {
    const Sample row = SampleAt(y, ratio, -1);
    const std::uint8_t* top = source.Row(std::min(row.whole, h - 1)).data();
    const std::uint8_t* bottom = source.Row(std::min(row.whole + 1, h - 1)).data();
    const double fy = row.fraction;
    std::uint8_t* out = dest.MutableRow(y).data();
    for (int x = 0; x < dest.Width(); ++x) {
      const Sample column = columns[static_cast<std::size_t>(x)];
      const std::size_t left = static_cast<std::size_t>(std::min(column.whole, w - 1)) * 3;
      const std::size_t right = static_cast<std::size_t>(std::min(column.whole + 1, w - 1)) * 3;
      const double fx = column.fraction;
      const double w00 = (1.0 - fx) * (1.0 - fy);
      const double w10 = fx * (1.0 - fy);
      const double w01 = (1.0 - fx) * fy;
      const double w11 = fx * fy;
      for (int c = 0; c < 3; ++c) {
        const double v = w00 * top[left + c] + w10 * top[right + c] + w01 * bottom[left + c] + w11 * bottom[right + c];
        out[static_cast<std::size_t>(x) * 3 + c] = static_cast<std::uint8_t>(std::clamp<long long>(Nearest(v), 0, 255));
      }
    }
  }
}

ScaledSize ScaleImageSize(int width, int height, double factor) {
  if (!(factor > 0) || !std::isfinite(factor)) return {};
  const long double w = std::nearbyintl(static_cast<long double>(width) * factor);
  const long double h = std::nearbyintl(static_cast<long double>(height) * factor);
  if (w > INT32_MAX || h > INT32_MAX) throw PictureError(msg::kPictureSizeOverflow);
  return ScaledSize{static_cast<int>(w), static_cast<int>(h)};
}

// The whole bitmap's rows fed to the one smooth sink.
void ScaleImage(TBitmap& source, TBitmap& dest, double factor) {
  source.SetPixelFormat(TPixelFormat::pf24bit);
  SmoothSink sink(source.Shape(), factor, std::move(dest));
  RowFeed feed(source.Shape());
  feed.Add(sink);
  source.FeedRows(feed);
  dest = sink.TakeThumbnail();
}

}  // namespace velmora::graphics
