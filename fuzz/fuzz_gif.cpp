// Fuzz target for the GIF reader and both ways of drawing a loaded GIF.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/gif/gif_image.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/limits.h"
#include "graphics/draw/resample.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora::graphics;
  try {
    // A small budget keeps a tiny input from asking for a large picture or many frames.
    TGIFImage picture;
    picture.SetReadLimits(ReadLimits{.maxPixels = 1u << 20});
    picture.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    if (picture.Width() <= 0 || picture.Height() <= 0) return 0;
    // Both a shrink and an enlargement, so that the masked drawing's merge blocks and its
    // repeated pixels are both reached.
    TBitmap stretched;
    stretched.SetSize(37, 23);
    stretched.Canvas().StretchDraw(TRect{0, 0, 37, 23}, picture);
    stretched.Canvas().StretchDraw(TRect{-5, 3, 400, 9}, picture);
    TBitmap converted;
    converted.Assign(picture);
    TBitmap scaled;
    ScaleImage(converted, scaled, 40.0 / (picture.Width() > picture.Height() ? picture.Width() : picture.Height()));
  } catch (const PictureError&) {
  }
  return 0;
}
