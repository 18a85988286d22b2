// Fuzz target for the PNG reader and every way a loaded PNG is drawn: as a bitmap (and
// resampled), and stretched in both directions.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/core/bitmap.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/limits.h"
#include "graphics/png/png_image.h"
#include "graphics/draw/resample.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora::graphics;
  try {
    // A small budget keeps a tiny input from asking for a large picture. CRCs are not
    // checked: mutated input would otherwise stop at the first checksum.
    TPngImage png;
    png.SetReadLimits(ReadLimits{.maxPixels = 1u << 20, .checkPngCrc = false});
    png.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    // Shrunk and enlarged, with the destination partly off the bitmap.
    for (const TRect rect : {TRect{0, 0, 37, 23}, TRect{-3, -2, 2 * png.Width() + 1, 2 * png.Height() + 1}}) {
      TBitmap stretched;
      stretched.SetSize(40, 25);
      stretched.Canvas().StretchDraw(rect, png);
    }
    TBitmap source;
    source.Assign(png);
    TBitmap scaled;
    ScaleImage(source, scaled, 40.0 / (png.Width() > png.Height() ? png.Width() : png.Height()));
  } catch (const PictureError&) {
  }
  return 0;
}
