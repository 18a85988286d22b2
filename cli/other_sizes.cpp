#include "cli/other_sizes.h"

#include <memory>

#include "compare/quality.h"
#include "compare/reference_thumbnail.h"
#include "compare/thumbnail_quality.h"
#include "graphics/core/bitmap.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/draw/resample.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail.h"

namespace velmora::cli {

namespace {

using graphics::TBitmap;

ThumbnailOutcome Figures(const TBitmap& thumbnail, const compare::RgbaImage& source, compare::Backdrop backdrop) {
  const compare::RgbImage pixels = compare::BitmapRgb(thumbnail);
  const compare::RgbImage reference = compare::MakeReferenceThumbnail(source, pixels.width, pixels.height, backdrop);
  ThumbnailOutcome outcome;
  outcome.width = pixels.width;
  outcome.height = pixels.height;
  outcome.psnr = compare::Psnr(pixels, reference);
  outcome.ssim = compare::Ssim(pixels, reference);
  return outcome;
}

}  // namespace

std::vector<SizeFigures> MeasureOtherSizes(const std::string& source, std::span<const int> sizes) {
  std::vector<SizeFigures> figures;
  if (sizes.empty()) return figures;
  const graphics::PictureKind kind = thumbnail::ChoosePictureKind(source);
  if (kind == graphics::PictureKind::None) {
    throw graphics::PictureError(graphics::msg::Format(graphics::msg::kUnknownExtension, ""));
  }
  const std::unique_ptr<graphics::TGraphic> loaded = graphics::CreatePicture(kind);
  loaded->LoadFromFile(source);
  const compare::RgbaImage rgba = compare::SourceRgba(*loaded);
  // The smooth thumbnail resamples the picture converted to a bitmap (a bitmap source as it
  // was loaded); the stretched one draws the loaded picture itself, as the routines do.
  TBitmap converted;
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(loaded.get())) {
    converted = *bitmap;
  } else {
    converted.Assign(*loaded);
  }
  for (const int size : sizes) try {
      thumbnail::SmoothThumbSize(loaded->Width(), loaded->Height(), size);
      TBitmap smooth;
      graphics::ScaleImage(converted, smooth, thumbnail::SmoothScaleFactor(loaded->Width(), loaded->Height(), size));
      const graphics::ScaledSize stretchedSize = thumbnail::StretchedThumbSize(loaded->Width(), loaded->Height(), size);
      TBitmap stretched;
      stretched.SetSize(stretchedSize.width, stretchedSize.height);
      stretched.Canvas().StretchDraw(graphics::TRect{0, 0, stretched.Width(), stretched.Height()}, *loaded);
      figures.push_back(SizeFigures{size, Figures(smooth, rgba, compare::Backdrop::Black),
                                    Figures(stretched, rgba, compare::Backdrop::White), std::nullopt});
    } catch (const graphics::PictureError& e) {
      // A size at which this picture has no thumbnail: the others still count.
      figures.push_back(SizeFigures{size, {}, {}, std::string(e.what())});
    }
  return figures;
}

}  // namespace velmora::cli
