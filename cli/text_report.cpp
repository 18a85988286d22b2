#include "cli/text_report.h"

#include <cmath>

#include "cli/messages.h"
#include "compare/enlargement.h"
#include "graphics/core/messages.h"

namespace velmora::cli {

using graphics::msg::Format;

std::string TextReport::QualityLine(const ThumbnailOutcome& thumbnail, std::optional<double> scale) {
  const double psnr = thumbnail.psnr.value_or(0);
  const std::string psnrText = std::isinf(psnr) ? std::string("inf") : Format("%.2f", psnr);
  std::string line = Format(msg::kQualityLine, thumbnail.path.c_str(), psnrText.c_str(),
                            Format("%.4f", thumbnail.ssim.value_or(0)).c_str());
  if (thumbnail.backdrop) line += Format(msg::kQualityBackdrop, thumbnail.backdrop->c_str());
  if (scale && compare::Enlarges(*scale)) line += Format(msg::kQualityEnlarged, *scale);
  return line;
}

void TextReport::Emit(const FileResult& result) {
  if (Replaced(result)) diagnostics_.Line(CollisionWarning(result));
  if (result.smooth) out_.Line(result.smooth->path);
  if (result.stretched) out_.Line(result.stretched->path);
  if (result.transparent && result.smooth && result.stretched) {
    out_.Line(QualityLine(*result.smooth, result.scale));
    out_.Line(QualityLine(*result.stretched, result.scale));
  }
  out_.EndRecord();
  if (result.error) diagnostics_.FileFailed(result.source, *result.error);
}

}  // namespace velmora::cli
