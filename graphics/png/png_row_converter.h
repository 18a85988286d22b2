// One row of PNG image data: converting its samples into pixels.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/core/vector_kernels.h"
#include "graphics/png/png_decode.h"

namespace velmora::graphics::png {

// Turns unfiltered samples into bitmap pixels: 3 bytes (blue, green, red) per pixel, or 4
// with alpha fourth when the picture has partial transparency. 16-bit samples keep their
// high byte; grey levels below 8 bits are spread over 0 to 255.
class RowConverter {
 public:
  RowConverter(const Header& header, const Colors& colors);
  int OutBytes() const { return outBytes_; }
  // Pixel i of the count in `in` goes to column x0 + i * dx of `out`; where the picture has
  // one transparent colour, the mask bit of each transparent pixel's column is set.
  void Convert(const std::uint8_t* in, int count, std::uint8_t* out, std::uint8_t* mask, int x0, int dx) const;

 private:
  Header header_;
  const Colors& colors_;
  int outBytes_;
  std::array<std::uint8_t, 16> greyLevels_{};
};

// Red and blue of count packed three-byte pixels trade places, in into out: the plain version,
// and one that shuffles five pixels at a time.
using SwapRedBlue3Function = void (*)(const std::uint8_t* in, std::uint8_t* out, int count);
const KernelPair<SwapRedBlue3Function>& SwapRedBlue3Kernels();

}  // namespace velmora::graphics::png
