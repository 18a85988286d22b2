// The references one size's figures need, and the figures made from them: for each careful
// reference (the one the figures are given for and, when asked, the further ones that say
// whether the verdict is robust) each method's own flattening and, for a picture that may
// have transparency, the picture as seen on the page. The command line's files, --sizes,
// --sweep and the window all go through here, so the same pixels give the same figures.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "compare/figure_settings.h"
#include "compare/flattening.h"
#include "compare/rgb_image.h"
#include "compare/thumbnail_quality.h"
#include "compare/thumbnail_references.h"

namespace velmora::compare {

class FigureRequests {
 public:
  // mayBeTransparent: whether the picture's rows carry alpha or a mask.
  FigureRequests(ReferenceSize smooth, ReferenceSize stretched, const MethodFlattenings& flattenings,
                 bool mayBeTransparent, const FigureSettings& settings);

  std::span<const ReferenceRequest> Requests() const { return requests_; }

  // The references made for Requests(), by index.
  struct Made {
    std::function<RgbImage(std::size_t)> reference;
    std::function<bool(std::size_t, std::size_t)> same;  // whether two requests have one reference
    bool sawTransparency = false;
  };
  // Both thumbnails' figures into report: against the first reference with each method's own
  // flattening, as seen on the page for a picture with transparency, and the SSIMs the verdict
  // goes by against each further reference.
  void Score(QualityReport& report, RgbImage smooth, RgbImage stretched, const Made& made) const;

 private:
  std::size_t PerReference() const { return seen_ ? 4 : 2; }

  std::vector<ReferenceRequest> requests_;
  std::size_t references_ = 1;
  bool seen_ = false;
};

// The references of one ThumbnailReferences, made for one FigureRequests' requests.
FigureRequests::Made MadeFrom(const ThumbnailReferences& references);

}  // namespace velmora::compare
