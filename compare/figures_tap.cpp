/*
 * Builds one size's references while the thumbnails are being decoded, then scores the finished
 * files against them. Tap returns a callback that sizes both thumbnails, works out the requests
 * and adds a row consumer to the feed. Measure comes after the decode and needs the state that the
 * callback left behind.
 */
#include "compare/figures_tap.h"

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
      // References_ stays null here, so Fed answers false and Measure would throw.
      return;  // no thumbnail of that size is made: nothing to hold it against
    }
    shape_ = shape;
    flattenings_ = flattenings;
    requests_.emplace(ReferenceSize{smooth.width, smooth.height}, ReferenceSize{stretched.width, stretched.height},
                      flattenings_, shape.alpha || shape.masked, settings_);
    references_ = std::make_unique<ReferenceRows>(shape, requests_->Requests());
    if (threads_ > 1) relay_ = graphics::RowRelay::Start(*references_);
    // The cast gives both branches a common type, as the relay and the references are different
    // classes.
    feed.Add(relay_ ? *relay_ : static_cast<graphics::RowConsumer&>(*references_));
  };
}

QualityReport FiguresTap::Measure(const std::string& smoothPath, const std::string& stretchedPath) {
  if (!references_) throw std::logic_error("figures asked of a tap no rows went through");
  if (relay_) {
    // The relay has to finish before the references are read below, since it feeds them rows from
    // another thread.
    relay_->Finish();
    relay_.reset();
  }
  QualityReport report;
  report.sourceWidth = shape_.width;
  report.sourceHeight = shape_.height;
  report.flattenings = flattenings_;
  requests_->Score(report, ReadThumbnailRgb(smoothPath), ReadThumbnailRgb(stretchedPath),
                   MadeFrom(references_->References()));
  return report;
}

}  // namespace velmora::compare
