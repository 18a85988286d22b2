#include "cli/text_report.h"

#include <cmath>

#include "cli/messages.h"
#include "compare/enlargement.h"
#include "graphics/core/messages.h"

namespace velmora::cli {

using graphics::msg::Format;

namespace {

std::string PsnrText(double psnr) { return std::isinf(psnr) ? std::string("inf") : Format("%.2f", psnr); }

}  // namespace

std::string TextReport::QualityLine(const ThumbnailOutcome& thumbnail, std::optional<double> scale,
                                    const std::string& page) {
  std::string line = Format(msg::kQualityLine, thumbnail.path.c_str(), PsnrText(thumbnail.psnr.value_or(0)).c_str(),
                            Format("%.4f", thumbnail.ssim.value_or(0)).c_str());
  if (thumbnail.backdrop) line += Format(msg::kQualityBackdrop, thumbnail.backdrop->c_str());
  if (scale && compare::Enlarges(*scale)) line += Format(msg::kQualityEnlarged, *scale);
  if (thumbnail.seenPsnr && thumbnail.seenSsim) {
    line += Format(msg::kQualitySeen, page.c_str(), PsnrText(*thumbnail.seenPsnr).c_str(),
                   Format("%.4f", *thumbnail.seenSsim).c_str());
  }
  return line;
}

std::string TextReport::SweepLine(const std::string& source, const SweepRow& row) {
  std::string line =
      Format(msg::kSweepLine, source.c_str(), row.size, row.smoothWidth, row.smoothHeight,
             PsnrText(row.smoothPsnr).c_str(), Format("%.4f", row.smoothSsim).c_str(), row.stretchedWidth,
             row.stretchedHeight, PsnrText(row.stretchedPsnr).c_str(), Format("%.4f", row.stretchedSsim).c_str());
  if (compare::Enlarges(row.scale)) line += Format(msg::kQualityEnlarged, row.scale);
  return line;
}

void TextReport::Emit(const FileResult& result) {
  if (Replaced(result)) diagnostics_.Line(CollisionWarning(result));
  if (result.sweep) {
    for (const SweepRow& row : *result.sweep) out_.Line(SweepLine(result.source, row));
  }
  if (result.smooth) out_.Line(result.smooth->path);
  if (result.stretched) out_.Line(result.stretched->path);
  if (result.transparent && result.smooth && result.stretched) {
    out_.Line(QualityLine(*result.smooth, result.scale, page_));
    out_.Line(QualityLine(*result.stretched, result.scale, page_));
  }
  out_.EndRecord();
  if (result.note) diagnostics_.FileFailed(result.source, *result.note);
  if (result.error) diagnostics_.FileFailed(result.source, *result.error);
}

}  // namespace velmora::cli
