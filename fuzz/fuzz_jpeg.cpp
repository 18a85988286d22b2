// Fuzz target for the JPEG picture: loading, the stretched drawing before any conversion
// (picked rows only), the conversion (the whole picture), the drawing of the kept picture and
// ScaleImage. The two drawings must agree byte for byte; a difference is a finding. The
// input's last byte shapes the destination and chooses the limits: with bit 6 set the
// program's own (the real pixel budget and JPEG work allowances), else a small budget that
// keeps every input quick.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "graphics/core/bitmap.h"
#include "graphics/core/limits.h"
#include "graphics/core/picture_error.h"
#include "graphics/draw/resample.h"
#include "graphics/jpeg/jpeg_image.h"

namespace {

using namespace velmora::graphics;

// Resampling a picture at the budget is the resampler's work, not the reader's, and takes
// minutes under the sanitizers.
constexpr std::uint64_t kMaxScaledPixels = std::uint64_t{1} << 22;

bool SameRows(const TBitmap& a, const TBitmap& b) {
  for (int y = 0; y < a.Height(); ++y) {
    if (std::memcmp(a.Row(y).data(), b.Row(y).data(), a.RowBytes()) != 0) return false;
  }
  return true;
}

}  // namespace

// The message of the PictureError that f throws, or "" when it throws none.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const PictureError& e) {
    return e.what();
  }
  return "";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The last byte shapes the destination: shrinking, enlarging, or partly off the bitmap.
  const std::uint8_t control = data[size - 1];
  const int destW = 1 + control % 61, destH = 1 + (control / 61) % 5 * 17;
  const TRect rect = control & 0x80 ? TRect{-3, -2, destW + 5, destH + 9} : TRect{0, 0, destW, destH};
  TJPEGImage picture;
  if ((control & 0x40) == 0) picture.SetReadLimits(ReadLimits{.maxPixels = 1u << 20});
  if (!ErrorOf([&] { picture.LoadFromBytes(std::span<const std::uint8_t>(data, size)); }).empty()) return 0;
  if (picture.Width() == 0 || picture.Height() == 0) return 0;

  TBitmap picked, drawn, whole;
  picked.SetSize(destW, destH);
  drawn.SetSize(destW, destH);
  const std::string pickedError = ErrorOf([&] { picture.StretchDrawOn(picked, rect); });
  const std::string wholeError = ErrorOf([&] {
    whole.Assign(picture);
    picture.StretchDrawOn(drawn, rect);
  });
  if (pickedError != wholeError || !SameRows(picked, drawn)) std::abort();
  if (!wholeError.empty()) return 0;
  if (std::uint64_t(whole.Width()) * std::uint64_t(whole.Height()) > kMaxScaledPixels) return 0;
  TBitmap scaled;
  ErrorOf([&] { ScaleImage(whole, scaled, 40.0 / (whole.Width() > whole.Height() ? whole.Width() : whole.Height())); });
  return 0;
}
