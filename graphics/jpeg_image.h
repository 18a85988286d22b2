// The JPEG picture over libjpeg-turbo: loading reads the file and decodes the header only;
// the image data is decoded the first time the picture is converted or drawn.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bitmap.h"

namespace velmora::graphics {

class TJPEGImage : public TGraphic {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void LoadFromFile(const std::string& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  void AssignTo(TBitmap& dest) const override;
  void StretchDrawOn(TBitmap& dest, const TRect& rect) const override;

 private:
  std::vector<std::uint8_t> data_;
  int width_ = 0;
  int height_ = 0;
  mutable TBitmap bitmap_;  // the decoded picture, made on first use
};

}  // namespace velmora::graphics
