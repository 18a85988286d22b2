#include "cli/other_sizes.h"

#include "compare/size_sweep.h"
#include "compare/thumbnail_quality.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "thumbnail/thumbnail.h"

namespace velmora::cli {

namespace {

ThumbnailOutcome Figures(const compare::ThumbnailFigures& figures) {
  ThumbnailOutcome outcome;
  outcome.width = figures.thumbnail.width;
  outcome.height = figures.thumbnail.height;
  outcome.psnr = figures.psnr;
  outcome.ssim = figures.ssim;
  return outcome;
}

}  // namespace

// Each size through the comparison layer's own measure of a size made in memory, so that its
// figures are those --metrics gives for files made at that size (the same streamed reference,
// flattened as each method flattens the source).
std::vector<SizeFigures> MeasureOtherSizes(const std::string& source, std::span<const int> sizes) {
  std::vector<SizeFigures> figures;
  if (sizes.empty()) return figures;
  if (thumbnail::ChoosePictureKind(source) == graphics::PictureKind::None) {
    throw graphics::PictureError(graphics::msg::Format(graphics::msg::kUnknownExtension, ""));
  }
  for (const int size : sizes) try {
      const compare::QualityReport report = compare::MeasureSize(source, size);
      figures.push_back(SizeFigures{size, Figures(report.smooth), Figures(report.stretched), std::nullopt});
    } catch (const graphics::PictureError& e) {
      // A size at which this picture has no thumbnail: the others still count.
      figures.push_back(SizeFigures{size, {}, {}, std::string(e.what())});
    }
  return figures;
}

}  // namespace velmora::cli
