#include "cli/other_sizes.h"

#include <algorithm>
#include <optional>

#include "cli/file_maker.h"
#include "compare/size_sweep.h"
#include "compare/thumbnail_quality.h"

namespace velmora::cli {

namespace {

ThumbnailOutcome Outcome(const compare::ThumbnailFigures& figures, const std::optional<compare::SeenFigures>& seen) {
  ThumbnailOutcome outcome;
  outcome.width = figures.thumbnail.width;
  outcome.height = figures.thumbnail.height;
  outcome.psnr = figures.psnr;
  outcome.ssim = figures.ssim;
  PutSeen(outcome, seen);
  return outcome;
}

}  // namespace

// One decode feeds every size's thumbnails and references, as --sweep makes them, so that each
// size's figures are those --metrics gives for the files made at that size. A size at which
// this picture has no thumbnail carries the routines' message; the others still count.
std::vector<SizeFigures> MeasureOtherSizes(const std::string& source, std::span<const int> sizes, double margin,
                                           const compare::FigureSettings& settings) {
  std::vector<SizeFigures> figures;
  for (const int size : sizes) figures.push_back(SizeFigures{size, {}, {}, std::nullopt, std::nullopt});
  if (figures.empty()) return figures;
  // The sizes of --sizes are different from one another.
  const auto entry = [&figures](int size) -> SizeFigures& {
    return *std::find_if(figures.begin(), figures.end(), [size](const SizeFigures& f) { return f.size == size; });
  };
  compare::SweepSizes(
      source, sizes,
      [&](int size, const compare::QualityReport& report) {
        SizeFigures& made = entry(size);
        made.smooth = Outcome(report.smooth, report.smoothSeen);
        made.stretched = Outcome(report.stretched, report.stretchedSeen);
        made.verdict = compare::JudgeReport(report, margin);
      },
      [&](int size, const std::string& message) { entry(size).error = message; }, 1, settings);
  return figures;
}

}  // namespace velmora::cli
