// Anything that gives the rows of one picture: a loaded picture, or a file decoded row by row
// without holding the picture.
#pragma once

#include "graphics/core/rect.h"
#include "graphics/core/row_consumer.h"
#include "graphics/core/row_feed.h"
#include "graphics/core/stretch_plan.h"

namespace velmora::graphics {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // What each row holds; the size is the picture's.
  virtual RowShape Shape() const = 0;
  // Gives the feed, whose shape is Shape(), every row that a consumer wants, decoding what is
  // needed. The failures are those of the picture's conversion into a bitmap.
  virtual void FeedRows(RowFeed& feed) const = 0;
  // How the picture is drawn stretched into rect: by default the whole picture, by the rule
  // its rows call for.
  virtual StretchPlan PlanStretch(const TRect& rect) const { return WholePictureStretch(Shape(), rect); }

 protected:
  RowSource() = default;
  RowSource(const RowSource&) = default;
  RowSource(RowSource&&) noexcept = default;
  RowSource& operator=(const RowSource&) = default;
  RowSource& operator=(RowSource&&) noexcept = default;
};

}  // namespace velmora::graphics
