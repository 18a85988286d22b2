#include "compare/size_sweep.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "compare/picture_rows.h"
#include "compare/thumbnail_references.h"
#include "graphics/core/bitmap.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/draw/resample.h"
#include "graphics/picture.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail.h"

namespace velmora::compare {

using graphics::TBitmap;

namespace {

struct SizePlan {
  int thumbSize = 0;
  graphics::ScaledSize smooth, stretched;
  double factor = 0;
};

}  // namespace

void SweepSizes(const std::string& sourcePath, std::span<const int> sizes, const SizeReached& reached) {
  for (int size : sizes) {
    if (size < thumbnail::kMinThumbSize || size > thumbnail::kMaxThumbSize) {
      throw std::invalid_argument("thumbnail size out of range");
    }
  }
  const graphics::PictureKind kind = thumbnail::ChoosePictureKind(sourcePath);
  if (kind == graphics::PictureKind::None) {
    throw graphics::PictureError(graphics::msg::Format(graphics::msg::kUnknownExtension, ""));
  }
  const std::unique_ptr<graphics::TGraphic> picture = graphics::CreatePicture(kind);
  picture->LoadFromFile(sourcePath);
  const int width = picture->Width(), height = picture->Height();

  // The sizes first, as the routines check them before any pixel work.
  std::vector<SizePlan> plans;
  std::vector<ReferenceRequest> requests;
  const MethodFlattenings flattenings = FlatteningsOf(*picture);
  for (int size : sizes) {
    SizePlan plan{size, thumbnail::SmoothThumbSize(width, height, size),
                  thumbnail::StretchedThumbSize(width, height, size),
                  thumbnail::SmoothScaleFactor(width, height, size)};
    requests.push_back({{plan.smooth.width, plan.smooth.height}, flattenings.smooth});
    requests.push_back({{plan.stretched.width, plan.stretched.height}, flattenings.stretched});
    plans.push_back(plan);
  }
  if (plans.empty()) return;

  // The smooth thumbnails resample the picture converted into a bitmap, as the routine does;
  // a bitmap source is drawn stretched as it was loaded, and a JPEG as its decoded bitmap.
  TBitmap converted;
  converted.Assign(*picture);
  const graphics::TGraphic& drawn = kind == graphics::PictureKind::Jpeg ? converted : *picture;

  ThumbnailReferences references(width, height, requests);
  FeedPictureRows(kind == graphics::PictureKind::Jpeg ? converted : *picture, references);

  for (std::size_t i = 0; i < plans.size(); ++i) {
    const SizePlan& plan = plans[i];
    TBitmap smooth;
    graphics::ScaleImage(converted, smooth, plan.factor);
    TBitmap stretched;
    stretched.SetSize(plan.stretched.width, plan.stretched.height);
    stretched.Canvas().StretchDraw(graphics::TRect{0, 0, stretched.Width(), stretched.Height()}, drawn);

    QualityReport report;
    report.sourceWidth = width;
    report.sourceHeight = height;
    report.flattenings = flattenings;
    report.sourceHasTransparency = references.SawTransparency();
    report.smooth = Score(BitmapRgb(smooth), references.Reference(i * 2));
    report.stretched = Score(BitmapRgb(stretched), references.Reference(i * 2 + 1));
    reached(plan.thumbSize, report);
  }
}

QualityReport MeasureSize(const std::string& sourcePath, int thumbSize) {
  std::optional<QualityReport> made;
  const int sizes[] = {thumbSize};
  SweepSizes(sourcePath, sizes, [&](int, const QualityReport& report) { made = report; });
  return std::move(*made);
}

}  // namespace velmora::compare
