#include "graphics/gif/gif_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/core/file_io.h"
#include "graphics/core/pixel_format.h"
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

// The rows of the logical screen: the background colour, and over it the first frame's
// opaque pixels where its data reached; the mask marks every other pixel.
class ScreenRows {
 public:
  explicit ScreenRows(const GifContents& gif) : gif_(gif) {
    const TRgb background = gif.BackgroundColor();
    background_.resize(static_cast<std::size_t>(gif.width) * 3);
    for (std::size_t x = 0; x < background_.size(); x += 3) {
      background_[x] = background.b;
      background_[x + 1] = background.g;
      background_[x + 2] = background.r;
    }
    if (gif.frames.empty()) return;
    frame_ = &gif.frames.front();
    clip_ = ClipToScreen(*frame_, gif.width, gif.height);
    const auto& table = gif.ColorTable(*frame_);
    std::copy_n(table.begin(), std::min<std::size_t>(table.size(), 256), colors_.begin());
    opaque_.fill(true);
    if (frame_->transparentIndex) opaque_[*frame_->transparentIndex] = false;
  }

  // Row y into bgr (width x 3 bytes) and, when given, mask (a bit per pixel, set where the
  // background shows; the bytes are written whole).
  void Write(int y, std::uint8_t* bgr, std::uint8_t* mask) const {
    std::memcpy(bgr, background_.data(), background_.size());
    if (mask) std::memset(mask, 0xFF, (static_cast<std::size_t>(gif_.width) + 7) / 8);
    if (!frame_ || y < clip_.y0 || y >= clip_.y1) return;
    const auto indices = frame_->Row(y - frame_->top);
    const int x1 = std::min(clip_.x1, frame_->left + frame_->CoveredWidth(y - frame_->top));
    for (int x = clip_.x0; x < x1; ++x) {
      const std::uint8_t index = indices[static_cast<std::size_t>(x - frame_->left)];
      if (!opaque_[index]) continue;
      bgr[3 * x] = colors_[index].b;
      bgr[3 * x + 1] = colors_[index].g;
      bgr[3 * x + 2] = colors_[index].r;
      if (mask) mask[x >> 3] &= static_cast<std::uint8_t>(~(0x80u >> (x & 7)));
    }
  }

 private:
  const GifContents& gif_;
  std::vector<std::uint8_t> background_;  // one row of the background colour
  const GifFrame* frame_ = nullptr;
  ScreenClip clip_;
  std::array<TRgb, 256> colors_{};  // indices past the table, which no pixel uses, are black
  std::array<bool, 256> opaque_{};
};

}  // namespace

void TGIFImage::LoadFromFile(const std::string& path) { LoadFromBytes(ReadWholeFile(path, Limits(), CheckGifStart)); }

void TGIFImage::LoadFromBytes(std::span<const std::uint8_t> bytes) { gif_ = ReadGif(bytes, Limits()); }

void TGIFImage::AssignTo(TBitmap& dest) const {
  TBitmap out;
  out.SetReadLimits(Limits());
  out.AllocateUninitialised(gif_.width, gif_.height, TPixelFormat::pf24bit);
  if (out.HasPixels()) {
    out.ClearRowPadding();
    const ScreenRows screen(gif_);
    for (int y = 0; y < gif_.height; ++y) screen.Write(y, out.MutableRow(y).data(), nullptr);
  }
  dest.Assign(out);
}

RowShape TGIFImage::Shape() const {
  RowShape shape;
  shape.width = gif_.width;
  shape.height = gif_.height;
  shape.masked = true;
  return shape;
}

void TGIFImage::FeedRows(RowFeed& feed) const {
  if (gif_.width <= 0 || gif_.height <= 0) return;
  const ScreenRows screen(gif_);
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(gif_.width) * 3);
  std::vector<std::uint8_t> mask((static_cast<std::size_t>(gif_.width) + 7) / 8);
  const int last = std::min(feed.LastWantedRow(), gif_.height - 1);
  for (int y = 0; y <= last; ++y) {
    if (!feed.Wants(y)) continue;
    screen.Write(y, bgr.data(), mask.data());
    feed.Deliver(PictureRow{y, bgr, mask, {}});
  }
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
StretchPlan TGIFImage::PlanStretch(const TRect& rect) const {
  StretchPlan plan;
  if (gif_.frames.empty() || gif_.width <= 0 || gif_.height <= 0 || rect.Width() <= 0 || rect.Height() <= 0) {
    return plan;
  }
  const GifFrame& frame = gif_.frames.front();
  const ScreenClip clip = ClipToScreen(frame, gif_.width, gif_.height);
  if (clip.Empty()) return plan;
  plan.window = TRect{clip.x0, clip.y0, clip.x1, clip.y1};
  plan.destRect = TRect{rect.Left + MulDivRounded(clip.x0, rect.Width(), gif_.width),
                        rect.Top + MulDivRounded(clip.y0, rect.Height(), gif_.height),
                        rect.Left + MulDivRounded(clip.x1, rect.Width(), gif_.width),
                        rect.Top + MulDivRounded(clip.y1, rect.Height(), gif_.height)};
  plan.rule =
      frame.transparentIndex || !frame.Complete() ? StretchPlan::Rule::MaskedMerge : StretchPlan::Rule::ColorOnColor;
  return plan;
}

}  // namespace velmora::graphics
