// Fuzz target for the bitmap reader and both ways of drawing a loaded bitmap. The input's
// last byte chooses the limits: an odd byte reads with the program's own (the real pixel
// budget and file size, where a small file can ask for the most), an even one with a small
// budget that keeps every input quick.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"
#include "graphics/core/picture_error.h"
#include "graphics/draw/resample.h"

namespace {

// Resampling a picture at the budget is the resampler's work, not the reader's, and takes
// minutes under the sanitizers.
constexpr std::uint64_t kMaxScaledPixels = std::uint64_t{1} << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora::graphics;
  if (size == 0) return 0;
  const bool realLimits = (data[size - 1] & 1) != 0;
  try {
    TBitmap picture;
    picture.SetReadLimits(realLimits ? ReadLimits{} : ReadLimits{.maxPixels = 1u << 20});
    picture.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    if (!picture.HasPixels()) return 0;
    TBitmap stretched;
    stretched.SetSize(37, 23);
    stretched.Canvas().StretchDraw(TRect{0, 0, 37, 23}, picture);
    if (std::uint64_t(picture.Width()) * std::uint64_t(picture.Height()) > kMaxScaledPixels) return 0;
    TBitmap scaled;
    ScaleImage(picture, scaled, 40.0 / (picture.Width() > picture.Height() ? picture.Width() : picture.Height()));
  } catch (const PictureError&) {
  }
  return 0;
}
