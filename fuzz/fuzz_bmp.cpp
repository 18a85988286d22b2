// Fuzz target for the bitmap reader and both ways of drawing a loaded bitmap.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"
#include "graphics/core/picture_error.h"
#include "graphics/draw/resample.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora::graphics;
  try {
    // A small budget keeps a tiny input from asking for a large picture.
    TBitmap picture;
    picture.SetReadLimits(ReadLimits{.maxPixels = 1u << 20});
    picture.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    if (!picture.HasPixels()) return 0;
    TBitmap stretched;
    stretched.SetSize(37, 23);
    stretched.Canvas().StretchDraw(TRect{0, 0, 37, 23}, picture);
    TBitmap scaled;
    ScaleImage(picture, scaled, 40.0 / (picture.Width() > picture.Height() ? picture.Width() : picture.Height()));
  } catch (const PictureError&) {
  }
  return 0;
}
