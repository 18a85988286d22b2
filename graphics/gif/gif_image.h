// The GIF picture: every frame decoded at loading; drawn and converted by its first frame.
//
// Frames are kept at their own size, as the file gives them, and put on the logical
// screen only when the picture is converted or drawn: a huge screen with one small frame
// costs no more memory than the frame until a bitmap of the screen is asked for. A frame
// that reaches past the screen keeps all its pixels; the part outside is clipped away when
// it is drawn, and the part inside keeps its place on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/gif/gif_reader.h"

namespace velmora::graphics {

class TGIFImage : public TGraphic {
 public:
  int Width() const override { return gif_.width; }
  int Height() const override { return gif_.height; }
  void LoadFromFile(const std::string& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  // The first frame on the logical screen, 24 bits per pixel, over the background colour.
  void AssignTo(TBitmap& dest) const override;
  // The same, then the frames go.
  void MoveTo(TBitmap& dest) override;
  // The rows of the logical screen as AssignTo gives them, with a mask set where the
  // background shows (a transparent pixel, or one the first frame does not reach).
  RowShape Shape() const override;
  void FeedRows(RowFeed& feed) const override;
  // The first frame's rectangle on the screen, scaled into rect; see gif_image.cpp.
  StretchPlan PlanStretch(const TRect& rect) const override;

  const GifContents& Contents() const { return gif_; }

 private:
  GifContents gif_;
};

}  // namespace velmora::graphics
