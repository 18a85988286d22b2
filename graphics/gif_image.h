// The GIF picture: every frame decoded at loading; drawn and converted by its first frame.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bitmap.h"

namespace velmora::graphics {

class TGIFImage : public TGraphic {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void LoadFromFile(const std::string& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  void AssignTo(TBitmap& dest) const override;
  void StretchDrawOn(TBitmap& dest, const TRect& rect) const override;

 private:
  int width_ = 0;  // the logical screen
  int height_ = 0;
};

}  // namespace velmora::graphics
