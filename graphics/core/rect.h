// A rectangle in a bitmap's pixels, right and bottom exclusive.
#pragma once

namespace velmora::graphics {

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

}  // namespace velmora::graphics
