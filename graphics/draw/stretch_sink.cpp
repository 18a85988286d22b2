/*
 * Chooses the sink for a plan's rule and runs a picture's rows through it to draw on a bitmap.
 * StretchDrawOn moves the bitmap into the sink, feeds the rows through a RowFeed, and moves the
 * result back.
 */
#include "graphics/draw/stretch_sink.h"

#include <stdexcept>
#include <utility>

#include "graphics/core/row_feed.h"
#include "graphics/draw/merge_sink.h"
#include "graphics/draw/pick_sink.h"

namespace velmora::graphics {

StretchSink::StretchSink(const StretchPlan& plan, TBitmap dest)
    : dest_(std::move(dest)), window_(plan.window), destRect_(plan.destRect) {
  // Returning here leaves clip_ empty, so Draws() is false and the bitmap keeps its format.
  if (plan.rule == StretchPlan::Rule::Nothing || window_.Width() <= 0 || window_.Height() <= 0) return;
  clip_ = ClipRect(dest_, destRect_);
  if (!clip_.Empty()) destBytes_ = PrepareDestination(dest_);
}

std::unique_ptr<StretchSink> StretchSink::For(const StretchPlan& plan, const RowShape& shape, TBitmap dest) {
  switch (plan.rule) {
    case StretchPlan::Rule::Nothing:
    case StretchPlan::Rule::ColorOnColor: return std::make_unique<PickSink<CopyColor>>(plan, shape, std::move(dest));
    case StretchPlan::Rule::OverDestination:
      // Leaving the switch leads to the throw below, so no rule runs on rows that lack its data.
      if (!shape.alpha || shape.bytesPerPixel != 4) break;
      return std::make_unique<PickSink<MixOverDestination>>(plan, shape, std::move(dest));
    case StretchPlan::Rule::MaskedMerge:
      if (!shape.masked) break;
      return std::make_unique<MergeSink<MergeOpaqueColors>>(plan, shape, std::move(dest));
    case StretchPlan::Rule::BitMerge:
      if (!shape.bits) break;
      return std::make_unique<MergeSink<MergeBits>>(plan, shape, std::move(dest));
  }
  throw std::logic_error("StretchSink: the rows do not carry what the plan's rule merges or mixes");
}

// TGraphic's own stretched drawing lives with the drawing rules, so that the picture core
// does not depend on them. A picture with nothing to draw is not decoded.
void TGraphic::StretchDrawOn(TBitmap& dest, const TRect& rect) const {
  const RowShape shape = Shape();
  const std::unique_ptr<StretchSink> sink = StretchSink::For(PlanStretch(rect), shape, std::move(dest));
  try {
    if (sink->LastWantedRow() >= 0) {
      RowFeed feed(shape);
      feed.Add(*sink);
      FeedRows(feed);
    }
  } catch (...) {
    // The sink holds the bitmap while rows are fed, so it is handed back, perhaps partly drawn,
    // before the error goes on.
    dest = sink->TakeDrawing();
    throw;
  }
  dest = sink->TakeDrawing();
}

}  // namespace velmora::graphics
