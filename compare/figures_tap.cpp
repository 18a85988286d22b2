#include "compare/figures_tap.h"

#include <optional>
#include <stdexcept>

#include "graphics/core/picture_error.h"
#include "thumbnail/thumb_size.h"

namespace velmora::compare {

thumbnail::MoreConsumers FiguresTap::Tap() {
  return [this](const graphics::RowShape& shape, const graphics::RowSource&, const MethodFlattenings& flattenings,
                graphics::RowFeed& feed) {
    graphics::ScaledSize smooth, stretched;
    try {
      smooth = thumbnail::SmoothThumbSize(shape.width, shape.height, thumbSize_);
      stretched = thumbnail::StretchedThumbSize(shape.width, shape.height, thumbSize_);
    } catch (const graphics::PictureError&) {
      return;  // no thumbnail of that size is made: nothing to hold it against
    }
    shape_ = shape;
    flattenings_ = flattenings;
    const ReferenceRequest requests[] = {{{smooth.width, smooth.height}, flattenings_.smooth},
                                         {{stretched.width, stretched.height}, flattenings_.stretched}};
    references_ = std::make_unique<ReferenceRows>(shape, requests);
    if (threads_ > 1) relay_ = graphics::RowRelay::Start(*references_);
    feed.Add(relay_ ? *relay_ : static_cast<graphics::RowConsumer&>(*references_));
  };
}

QualityReport FiguresTap::Measure(const std::string& smoothPath, const std::string& stretchedPath) {
  if (!references_) throw std::logic_error("figures asked of a tap no rows went through");
  if (relay_) {
    relay_->Finish();
    relay_.reset();
  }
  QualityReport report;
  report.sourceWidth = shape_.width;
  report.sourceHeight = shape_.height;
  report.flattenings = flattenings_;
  const ThumbnailReferences& references = references_->References();
  report.sourceHasTransparency = references.SawTransparency();
  ScoreMethods(report, ReadThumbnailRgb(smoothPath), ReadThumbnailRgb(stretchedPath), references.Reference(0),
               references.SameReference(0, 1) ? std::nullopt : std::optional(references.Reference(1)));
  return report;
}

}  // namespace velmora::compare
