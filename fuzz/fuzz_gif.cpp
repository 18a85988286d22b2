// Fuzz target for the GIF reader and both ways of drawing a loaded GIF. The input's last
// byte chooses the limits: an odd byte reads with the program's own (the real pixel budget),
// an even one with a small budget that keeps every input quick.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/core/limits.h"
#include "graphics/core/picture_error.h"
#include "graphics/draw/resample.h"
#include "graphics/gif/gif_image.h"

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
    TGIFImage picture;
    picture.SetReadLimits(realLimits ? ReadLimits{} : ReadLimits{.maxPixels = 1u << 20});
    picture.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    if (picture.Width() <= 0 || picture.Height() <= 0) return 0;
    // Both a shrink and an enlargement, so that the masked drawing's merge blocks and its
    // repeated pixels are both reached.
    TBitmap stretched;
    stretched.SetSize(37, 23);
    stretched.Canvas().StretchDraw(TRect{0, 0, 37, 23}, picture);
    stretched.Canvas().StretchDraw(TRect{-5, 3, 400, 9}, picture);
    TBitmap converted;
    converted.Assign(std::move(picture));
    if (std::uint64_t(converted.Width()) * std::uint64_t(converted.Height()) > kMaxScaledPixels) return 0;
    TBitmap scaled;
    ScaleImage(converted, scaled,
               40.0 / (converted.Width() > converted.Height() ? converted.Width() : converted.Height()));
  } catch (const PictureError&) {
  }
  return 0;
}
