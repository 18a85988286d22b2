/*
 * Turns each file's result into plain lines: paths and figures go to the output stream, warnings
 * and failures to the diagnostics. Emit decides which lines a result gets from the fields that are
 * set, and QualityLine and SweepLine word them. Both take the methods' names from compare's shared
 * facts.
 */
#include "cli/text_report.h"

#include <cmath>

#include "cli/messages.h"
#include "compare/enlargement.h"
#include "graphics/core/messages.h"

namespace velmora::cli {

using graphics::msg::Format;

namespace {

// An infinite value is spelled out here, so the wording does not rest on how the formatter prints
// infinity.
std::string PsnrText(double psnr) { return std::isinf(psnr) ? std::string("inf") : Format("%.2f", psnr); }

// The factor a thumbnail of `size` enlarges the width x height picture by (scale, from the
// figures' own decode, says whether it does); empty when it does not.
std::string EnlargedBy(std::optional<double> scale, int width, int height, int size) {
  // The scale alone decides whether there is an enlargement; width, height and size serve only to
  // word it.
  if (!scale || !compare::Enlarges(*scale)) return {};
  return compare::ScaleText(width, height, size);
}

}  // namespace

std::string TextReport::QualityLine(compare::Method method, const ThumbnailOutcome& thumbnail,
                                    const std::string& enlargedBy, const std::string& page) {
  std::string line =
      Format(msg::kQualityLine, thumbnail.path.c_str(), compare::FactsOf(method).name,
             PsnrText(thumbnail.psnr.value_or(0)).c_str(), Format("%.4f", thumbnail.ssim.value_or(0)).c_str());
  if (thumbnail.backdrop) line += Format(msg::kQualityBackdrop, thumbnail.backdrop->c_str());
  if (!enlargedBy.empty()) line += Format(msg::kQualityEnlarged, enlargedBy.c_str());
  // The figures as seen are printed as a pair or not at all.
  if (thumbnail.seenPsnr && thumbnail.seenSsim) {
    line += Format(msg::kQualitySeen, page.c_str(), PsnrText(*thumbnail.seenPsnr).c_str(),
                   Format("%.4f", *thumbnail.seenSsim).c_str());
  }
  return line;
}

std::string TextReport::SweepLine(const std::string& source, int width, int height, const SweepRow& row) {
  std::string methods;
  for (const compare::MethodFacts& m : compare::kMethods) {
    // A row holds both methods' figures side by side; this picks the half that belongs to the
    // method at hand.
    const bool smooth = m.method == compare::Method::ScaleImage;
    if (!methods.empty()) methods += ", ";
    methods += Format(msg::kSweepMethod, compare::NameWithFilePrefix(m.method).c_str(),
                      smooth ? row.smoothWidth : row.stretchedWidth, smooth ? row.smoothHeight : row.stretchedHeight,
                      PsnrText(smooth ? row.smoothPsnr : row.stretchedPsnr).c_str(),
                      Format("%.4f", smooth ? row.smoothSsim : row.stretchedSsim).c_str());
  }
  std::string line = Format(msg::kSweepLine, source.c_str(), row.size, methods.c_str());
  const std::string enlargedBy = EnlargedBy(row.scale, width, height, row.size);
  if (!enlargedBy.empty()) line += Format(msg::kQualityEnlarged, enlargedBy.c_str());
  return line;
}

void TextReport::Emit(const FileResult& result) {
  // Comes first, so that the warning stands before the paths it is about.
  if (Replaced(result)) diagnostics_.Warning(CollisionWarning(result));
  if (result.sweep) {
    for (const SweepRow& row : *result.sweep) {
      // One line per size tried, ahead of the written paths.
      out_.Line(SweepLine(result.source, result.width.value_or(0), result.height.value_or(0), row));
    }
  }
  if (result.smooth) out_.Line(result.smooth->path);
  if (result.stretched) out_.Line(result.stretched->path);
  // The transparent field doubles as the sign that figures are to be shown: RunThumbsTool clears
  // it when they were worked out for the page alone, and then only the paths are printed.
  if (result.transparent && result.smooth && result.stretched) {
    const std::string enlargedBy =
        EnlargedBy(result.scale, result.width.value_or(0), result.height.value_or(0), result.size);
    // The lines follow the order of kMethods, which need not be that of the paths above.
    for (const compare::MethodFacts& m : compare::kMethods) {
      out_.Line(QualityLine(m.method, m.method == compare::Method::ScaleImage ? *result.smooth : *result.stretched,
                            enlargedBy, page_));
    }
  }
  // Ends the record for every result, also for one that printed no line.
  out_.EndRecord();
  // A note and an error are separate, so a file can get both lines, the note first.
  if (result.note) diagnostics_.FileFailed(result.source, *result.note);
  if (result.error) diagnostics_.FileFailed(result.source, *result.error);
}

}  // namespace velmora::cli
