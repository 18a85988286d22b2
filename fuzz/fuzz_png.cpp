// Fuzz target for the PNG reader and every way a loaded PNG is drawn: stretched in both
// directions, and as a bitmap (resampled). The input's last byte chooses the limits: an odd
// byte reads with the program's own pixel budget, an even one with a small budget that
// keeps every input quick. CRCs are not checked in either: mutated input would otherwise
// stop at the first checksum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"
#include "graphics/core/picture_error.h"
#include "graphics/draw/resample.h"
#include "graphics/png/png_image.h"

namespace {

using namespace velmora::graphics;

bool SameRows(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    if (std::memcmp(a.Row(y).data(), b.Row(y).data(), a.RowBytes()) != 0) return false;
  }
  return true;
}

// Resampling a picture at the budget is the resampler's work, not the reader's, and takes
// minutes under the sanitizers.
constexpr std::uint64_t kMaxScaledPixels = std::uint64_t{1} << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool realLimits = (data[size - 1] & 1) != 0;
  try {
    TPngImage png;
    png.SetReadLimits(realLimits ? ReadLimits{.checkPngCrc = false}
                                 : ReadLimits{.maxPixels = 1u << 20, .checkPngCrc = false});
    png.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    // Shrunk and enlarged, with the destination partly off the bitmap.
    for (const TRect rect : {TRect{0, 0, 37, 23}, TRect{-3, -2, 2 * png.Width() + 1, 2 * png.Height() + 1}}) {
      TBitmap stretched;
      stretched.SetSize(40, 25);
      stretched.Canvas().StretchDraw(rect, png);
    }
    // Converted twice: keeping the picture, then as the smooth thumbnail does, letting it go.
    // Both must give the same pixels; a difference is a finding.
    const bool small = std::uint64_t(png.Width()) * std::uint64_t(png.Height()) <= kMaxScaledPixels;
    TBitmap kept;
    if (small) kept.Assign(png);
    TBitmap source;
    source.Assign(std::move(png));
    if (!small) return 0;
    if (!SameRows(kept, source)) std::abort();
    TBitmap scaled;
    ScaleImage(source, scaled, 40.0 / (source.Width() > source.Height() ? source.Width() : source.Height()));
  } catch (const PictureError&) {
  }
  return 0;
}
