#include "support/reference_thumbnail.h"

#include <climits>
#include <stdexcept>

#include "compare/messages.h"

// Debian's libstb-dev ships the first-generation resizer (stb_image_resize.h, v0.97 in
// bookworm). Its functions are made static so that this file alone holds them and no
// symbol can clash with another copy of the library linked into the same program.
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

namespace velmora::test {

using compare::CheckLayout;
using compare::kMaxReferenceSide;
using compare::MakeRgbaImage;
using compare::RgbaImage;
using compare::RgbImage;
namespace msg = compare::msg;

namespace {

// The resizer takes its row strides in bytes as int.
void CheckStride(int width) {
  if (width > INT_MAX / RgbaImage::kChannels) throw std::invalid_argument(msg::kBadImageSize);
}

}  // namespace

RgbaImage ResampleReference(const RgbaImage& source, int width, int height) {
  if (width < 1 || height < 1 || width > kMaxReferenceSide || height > kMaxReferenceSide) {
    throw std::invalid_argument(msg::kBadThumbnailSize);
  }
  CheckLayout(source);
  if (source.width < 1 || source.height < 1) throw std::invalid_argument(msg::kEmptyImage);
  CheckStride(source.width);

  RgbaImage out = MakeRgbaImage(width, height);
  // Mitchell-Netravali (B = C = 1/3) for both directions: its negative lobes are small,
  // so edges stay sharp without the ringing halos of Catmull-Rom or Lanczos, which the
  // difference figures would otherwise charge to the thumbnails as error. The sRGB
  // colour space makes the resizer filter in linear light; without the premultiplied
  // flag it weights each colour by its pixel's alpha and divides by the filtered alpha
  // afterwards, i.e. it filters premultiplied values and returns straight alpha.
  // A side that grows or keeps its length is filtered by Catmull-Rom instead, which passes
  // through the picture's own pixels: the streamed reference's rule (ReferenceFilter).
  const auto filterFor = [](int from, int to) { return to < from ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CATMULLROM; };
  const int ok = stbir_resize_region(
      source.rgba.data(), source.width, source.height, source.width * RgbaImage::kChannels, out.rgba.data(), width,
      height, width * RgbaImage::kChannels, STBIR_TYPE_UINT8, RgbaImage::kChannels,
      /*alpha_channel=*/3, /*flags=*/0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filterFor(source.width, width),
      filterFor(source.height, height), STBIR_COLORSPACE_SRGB, nullptr, 0.0f, 0.0f, 1.0f, 1.0f);
  if (!ok) throw std::runtime_error(msg::kResampleFailed);
  return out;
}

RgbImage MakeReferenceThumbnail(const RgbaImage& source, int width, int height, Backdrop backdrop) {
  return Composite(ResampleReference(source, width, height), backdrop);
}

}  // namespace velmora::test
