#include "graphics/gif/gif_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/core/file_io.h"
#include "graphics/core/pixel_format.h"
#include "graphics/draw/stretch.h"
#include "graphics/gif/gif_reader.h"

namespace velmora::graphics {
namespace {

// a * b / c to the nearest integer, halves away from zero; a, b >= 0 and c > 0.
int MulDivRounded(int a, int b, int c) {
  return static_cast<int>((std::int64_t{a} * b * 2 + c) / (std::int64_t{c} * 2));
}

// The part of a frame that lies on the logical screen, in screen pixels, half-open.
struct ScreenClip {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

ScreenClip ClipToScreen(const GifFrame& frame, int screenWidth, int screenHeight) {
  return ScreenClip{std::min(frame.left, screenWidth), std::min(frame.left + frame.width, screenWidth),
                    std::min(frame.top, screenHeight), std::min(frame.top + frame.height, screenHeight)};
}

// The frame's colours packed as a 32-bit pixel holds them; indices past the table, which
// no pixel uses, are black.
std::array<std::uint32_t, 256> PackedColors(const std::vector<TRgb>& table) {
  std::array<std::uint32_t, 256> packed{};
  for (std::size_t i = 0; i < table.size() && i < packed.size(); ++i) packed[i] = PackBgr(table[i]);
  return packed;
}

// A clipped frame as StretchMaskedAnd reads it: transparent and uncovered pixels are false.
class MaskedFrame {
 public:
  MaskedFrame(const GifFrame& frame, const ScreenClip& clip, const std::array<std::uint32_t, 256>& colors)
      : frame_(frame),
        colors_(colors),
        x0_(clip.x0 - frame.left),
        y0_(clip.y0 - frame.top),
        width_(clip.x1 - clip.x0),
        height_(clip.y1 - clip.y0),
        transparent_(frame.transparentIndex ? int{*frame.transparentIndex} : -1),
        covered_(static_cast<std::size_t>(height_)) {
    for (int y = 0; y < height_; ++y) covered_[static_cast<std::size_t>(y)] = frame.CoveredWidth(y0_ + y) - x0_;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Color(int x, int y, std::uint32_t& bgr) const {
    if (x >= covered_[static_cast<std::size_t>(y)]) return false;
    const int index = frame_.Row(y0_ + y)[static_cast<std::size_t>(x0_ + x)];
    if (index == transparent_) return false;
    bgr = colors_[static_cast<std::size_t>(index)];
    return true;
  }

 private:
  const GifFrame& frame_;
  const std::array<std::uint32_t, 256>& colors_;
  int x0_, y0_, width_, height_;
  int transparent_;
  std::vector<int> covered_;  // per clipped row: the covered width, counted from x0_
};

}  // namespace

void TGIFImage::LoadFromFile(const std::string& path) { LoadFromBytes(ReadWholeFile(path, Limits(), CheckGifStart)); }

void TGIFImage::LoadFromBytes(std::span<const std::uint8_t> bytes) { gif_ = ReadGif(bytes, Limits()); }

void TGIFImage::AssignTo(TBitmap& dest) const {
  TBitmap out;
  out.SetReadLimits(Limits());
  out.AllocateUninitialised(gif_.width, gif_.height, TPixelFormat::pf24bit);
  if (out.HasPixels()) {
    // The background is made once as a row and copied: a screen at the pixel budget with a
    // small frame costs little more than its memory.
    out.ClearRowPadding();
    const TRgb background = gif_.BackgroundColor();
    std::uint8_t* first = out.MutableRow(0).data();
    for (int x = 0; x < gif_.width; ++x) {
      first[3 * x] = background.b;
      first[3 * x + 1] = background.g;
      first[3 * x + 2] = background.r;
    }
    for (int y = 1; y < gif_.height; ++y) std::memcpy(out.MutableRow(y).data(), first, out.RowBytes());
    if (!gif_.frames.empty()) {
      const GifFrame& frame = gif_.frames.front();
      const ScreenClip clip = ClipToScreen(frame, gif_.width, gif_.height);
      const auto& table = gif_.ColorTable(frame);
      std::array<TRgb, 256> colors{};
      std::copy_n(table.begin(), std::min<std::size_t>(table.size(), 256), colors.begin());
      std::array<bool, 256> opaque;
      opaque.fill(true);
      if (frame.transparentIndex) opaque[*frame.transparentIndex] = false;
      for (int y = clip.y0; y < clip.y1; ++y) {
        const auto indices = frame.Row(y - frame.top);
        const int x1 = std::min(clip.x1, frame.left + frame.CoveredWidth(y - frame.top));
        std::uint8_t* row = out.MutableRow(y).data();
        for (int x = clip.x0; x < x1; ++x) {
          const std::uint8_t index = indices[static_cast<std::size_t>(x - frame.left)];
          if (!opaque[index]) continue;
          row[3 * x] = colors[index].b;
          row[3 * x + 1] = colors[index].g;
          row[3 * x + 2] = colors[index].r;
        }
      }
    }
  }
  dest.Assign(out);
}

void TGIFImage::MoveTo(TBitmap& dest) {
  AssignTo(dest);
  *this = TGIFImage();
}

// Kept on purpose: docs/behaviour.md#gif-first-frame
// Only the first frame is drawn: the picture does not animate. Its part on the logical
// screen is scaled into rect edge by edge, each edge multiplied and divided to the nearest
// pixel, and the pick and merge rules apply within that rectangle; what it leaves alone
// keeps its colour. A frame with a transparent colour, or one whose data ended early, is
// drawn through its mask in the default mode; any other frame colour on colour.
void TGIFImage::StretchDrawOn(TBitmap& dest, const TRect& rect) const {
  if (gif_.frames.empty() || gif_.width <= 0 || gif_.height <= 0 || rect.Width() <= 0 || rect.Height() <= 0) return;
  const GifFrame& frame = gif_.frames.front();
  const ScreenClip clip = ClipToScreen(frame, gif_.width, gif_.height);
  if (clip.Empty()) return;
  const TRect frameRect{rect.Left + MulDivRounded(clip.x0, rect.Width(), gif_.width),
                        rect.Top + MulDivRounded(clip.y0, rect.Height(), gif_.height),
                        rect.Left + MulDivRounded(clip.x1, rect.Width(), gif_.width),
                        rect.Top + MulDivRounded(clip.y1, rect.Height(), gif_.height)};
  const DestClip destClip = ClipRect(dest, frameRect);
  if (destClip.Empty()) return;
  const auto colors = PackedColors(gif_.ColorTable(frame));

  if (frame.transparentIndex || !frame.Complete()) {
    StretchMaskedAnd(MaskedFrame(frame, clip, colors), dest, frameRect);
    return;
  }
  const int bpp = PrepareDestination(dest);
  const int x0 = clip.x0 - frame.left, y0 = clip.y0 - frame.top;
  const auto columns = NearestMap(clip.x1 - clip.x0, frameRect.Width());
  const auto rows = NearestMap(clip.y1 - clip.y0, frameRect.Height());
  for (int y = destClip.y0; y < destClip.y1; ++y) {
    const std::uint8_t* in = frame.Row(y0 + rows[static_cast<std::size_t>(y - frameRect.Top)]).data() + x0;
    auto out = dest.MutableRow(y);
    for (int x = destClip.x0; x < destClip.x1; ++x) {
      PutColor(out, bpp, x, colors[in[columns[static_cast<std::size_t>(x - frameRect.Left)]]]);
    }
  }
}

}  // namespace velmora::graphics
