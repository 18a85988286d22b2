// A loaded PNG's transparency: drawn over black for conversion, mixed or masked for stretching.
#include <cstring>

#include "graphics/core/pixel_format.h"
#include "graphics/draw/stretch.h"
#include "graphics/png/png_draw.h"

namespace velmora::graphics::png {

namespace {

// c * a / 255 rounded to nearest (it is never exactly halfway). Shifts stand for the
// division so that the loop runs on vector lanes.
inline std::uint8_t TimesAlpha(unsigned color, unsigned alpha) {
  const unsigned x = color * alpha + 128;
  return static_cast<std::uint8_t>((x + (x >> 8)) >> 8);
}

void DrawRowOverBlack(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int width) {
  for (int x = 0; x < width; ++x, in += 4, out += 4) {
    const unsigned alpha = in[3];
    out[0] = TimesAlpha(in[0], alpha);
    out[1] = TimesAlpha(in[1], alpha);
    out[2] = TimesAlpha(in[2], alpha);
    out[3] = in[3];
  }
}

// Each pixel's bytes are read before they are written, so one row serves as both.
void DrawRowOverBlackInPlace(std::uint8_t* row, int width) {
  for (int x = 0; x < width; ++x, row += 4) {
    const unsigned alpha = row[3];
    row[0] = TimesAlpha(row[0], alpha);
    row[1] = TimesAlpha(row[1], alpha);
    row[2] = TimesAlpha(row[2], alpha);
  }
}

}  // namespace

// Kept on purpose: docs/behaviour.md#flattened-differently
// Each colour times alpha / 255 rounded to nearest, so fully transparent parts come out
// black. The fourth byte keeps the alpha.
TBitmap DrawOverBlack(const TBitmap& rgba, const ReadLimits& limits) {
  TBitmap drawn;
  drawn.SetReadLimits(limits);
  const int width = rgba.Width(), height = rgba.Height();
  drawn.AllocateUninitialised(width, height, TPixelFormat::pf32bit);  // 4-byte pixels: no row padding
  for (int y = 0; y < height; ++y) DrawRowOverBlack(rgba.Row(y).data(), drawn.MutableRow(y).data(), width);
  return drawn;
}

void DrawOverBlackInPlace(TBitmap& rgba) {
  for (int y = 0; y < rgba.Height(); ++y) DrawRowOverBlackInPlace(rgba.MutableRow(y).data(), rgba.Width());
}

namespace {

// The picture with one transparent colour, as the masked drawing reads it.
class MaskedSource {
 public:
  MaskedSource(const TBitmap& bitmap, const std::vector<std::uint8_t>& mask, std::size_t maskStride)
      : bitmap_(bitmap), mask_(mask), maskStride_(maskStride) {}
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  bool Color(int x, int y, std::uint32_t& bgr) const {
    if ((mask_[static_cast<std::size_t>(y) * maskStride_ + (static_cast<std::size_t>(x) >> 3)] >> (7 - (x & 7))) & 1u) {
      return false;
    }
    const std::uint8_t* p = &bitmap_.Row(y)[static_cast<std::size_t>(x) * 3];
    bgr = PackBgr(p[2], p[1], p[0]);
    return true;
  }

 private:
  const TBitmap& bitmap_;
  const std::vector<std::uint8_t>& mask_;
  std::size_t maskStride_;
};

// A colour mixed into what the destination holds by an alpha of 0 to 255: 0 leaves the
// destination, 255 replaces it.
inline std::uint8_t BlendOver(std::uint8_t color, std::uint8_t alpha, std::uint8_t under) {
  return static_cast<std::uint8_t>((color * alpha + under * (255 - alpha) + 127) / 255);
}

template <int kDstBytes>
void BlendPicked(const TBitmap& src, TBitmap& dest, const TRect& rect, const DestClip& clip) {
  const auto columns = NearestMap(src.Width(), rect.Width());
  const auto rows = NearestMap(src.Height(), rect.Height());
  for (int y = clip.y0; y < clip.y1; ++y) {
    const std::uint8_t* in = src.Row(rows[static_cast<std::size_t>(y - rect.Top)]).data();
    std::uint8_t* out = dest.MutableRow(y).data();
    for (int x = clip.x0; x < clip.x1; ++x) {
      const std::uint8_t* p = in + static_cast<std::size_t>(columns[static_cast<std::size_t>(x - rect.Left)]) * 4;
      std::uint8_t* q = out + static_cast<std::size_t>(x) * kDstBytes;
      q[0] = BlendOver(p[0], p[3], q[0]);
      q[1] = BlendOver(p[1], p[3], q[1]);
      q[2] = BlendOver(p[2], p[3], q[2]);
      if constexpr (kDstBytes == 4) q[3] = 0;
    }
  }
}

}  // namespace

void StretchAlphaOn(const TBitmap& rgba, TBitmap& dest, const TRect& rect) {
  const DestClip clip = ClipRect(dest, rect);
  if (clip.Empty() || !rgba.HasPixels()) return;
  if (PrepareDestination(dest) == 4) {
    BlendPicked<4>(rgba, dest, rect, clip);
  } else {
    BlendPicked<3>(rgba, dest, rect, clip);
  }
}

void StretchMaskedOn(const TBitmap& rgb, const std::vector<std::uint8_t>& mask, std::size_t maskStrideBytes,
                     TBitmap& dest, const TRect& rect) {
  StretchMaskedAnd(MaskedSource(rgb, mask, maskStrideBytes), dest, rect);
}

}  // namespace velmora::graphics::png
