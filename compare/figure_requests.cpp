/*
 * Lists the references that one size's figures need, then scores two thumbnails against them once
 * they are made. The link between the two steps is the index: the constructor lays requests out in
 * a fixed order, and Score finds references again by position alone. A change to the order of the
 * pushes must therefore be matched in Score and in PerReference.
 */
#include "compare/figure_requests.h"

#include <optional>
#include <utility>

#include "compare/quality.h"

namespace velmora::compare {

FigureRequests::FigureRequests(ReferenceSize smooth, ReferenceSize stretched, const MethodFlattenings& flattenings,
                               bool mayBeTransparent, const FigureSettings& settings)
    : seen_(mayBeTransparent) {
  const Flattening page = OnPage(settings.page);
  std::vector<ReferenceFilter> filters{ReferenceFilter::Mitchell};
  if (settings.furtherReferences)
    filters.insert(filters.end(), {ReferenceFilter::Lanczos3, ReferenceFilter::AreaAverage});
  references_ = filters.size();
  for (const ReferenceFilter filter : filters) {
    smooth.filter = stretched.filter = filter;
    requests_.push_back({smooth, flattenings.smooth});
    requests_.push_back({stretched, flattenings.stretched});
    // With page requests each filter takes four slots: smooth own, stretched own, smooth on page,
    // stretched on page. Without them it takes the first two.
    if (seen_) {
      requests_.push_back({smooth, page});
      requests_.push_back({stretched, page});
    }
  }
}

void FigureRequests::Score(QualityReport& report, RgbImage smooth, RgbImage stretched, const Made& made) const {
  report.sourceHasTransparency = made.sawTransparency;
  // This runs before judged, which reads the thumbnails from the report, as smooth and stretched
  // have been moved from by then.
  ScoreMethods(report, std::move(smooth), std::move(stretched), made.reference(0),
               made.same(0, 1) ? std::nullopt : std::optional(made.reference(1)));
  const bool seen = seen_ && made.sawTransparency;
  // The SSIMs against the references of one filter: as seen on the page where the picture
  // has transparency, which the verdict goes by.
  const auto judged = [&](std::size_t first, bool withFigures) {
    // For the second filter of a picture with transparency, first is 4, so s is 6 and t is 7. If
    // the rows could carry alpha but none was seen, the slots are still four apart and the own
    // flattenings at 4 and 5 are used.
    const std::size_t s = first + (seen ? 2 : 0), t = first + (seen ? 3 : 1);
    const RgbImage smoothReference = made.reference(s);
    const std::optional<RgbImage> stretchedReference =
        made.same(s, t) ? std::nullopt : std::optional(made.reference(t));
    const RgbImage& forStretched = stretchedReference ? *stretchedReference : smoothReference;
    const SsimPair ssim =
        stretchedReference
            ? SsimPair{Ssim(report.smooth.thumbnail, smoothReference), Ssim(report.stretched.thumbnail, forStretched)}
            : SsimAgainstOne(report.smooth.thumbnail, report.stretched.thumbnail, smoothReference);
    if (withFigures) {
      report.smoothSeen = SeenFigures{Psnr(report.smooth.thumbnail, smoothReference), ssim[0]};
      report.stretchedSeen = SeenFigures{Psnr(report.stretched.thumbnail, forStretched), ssim[1]};
    }
    return ssim;
  };
  if (seen) judged(0, true);
  for (std::size_t k = 1; k < references_; ++k) report.furtherSsims.push_back(judged(k * PerReference(), false));
}

// Both lambdas hold the references by reference, so these must outlive the returned Made.
FigureRequests::Made MadeFrom(const ThumbnailReferences& references) {
  return FigureRequests::Made{[&references](std::size_t i) { return references.Reference(i); },
                              [&references](std::size_t a, std::size_t b) { return references.SameReference(a, b); },
                              references.SawTransparency()};
}

}  // namespace velmora::compare
