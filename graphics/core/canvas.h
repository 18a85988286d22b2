// The drawing surface of a bitmap.
#pragma once

#include "graphics/core/graphic.h"
#include "graphics/core/rect.h"

namespace velmora::graphics {

class TBitmap;

class TCanvas {
 public:
  explicit TCanvas(TBitmap& owner) : owner_(&owner) {}
  // The picture draws itself: each kind has its own stretching rules.
  void StretchDraw(const TRect& rect, const TGraphic& graphic) { graphic.StretchDrawOn(*owner_, rect); }

 private:
  TBitmap* owner_;
};

}  // namespace velmora::graphics
