// The stretched drawing made from a picture's rows as they come: what the picture's plan
// draws into a bitmap, byte for byte, without holding the picture. Each rule of the plan is a
// sink of its own kind: PickSink picks (colour on colour, or mixed over the bitmap by alpha),
// MergeSink merges blocks by AND (bits, or the opaque colours of a masked picture).
#pragma once

#include <memory>

#include "graphics/core/bitmap.h"
#include "graphics/core/row_consumer.h"
#include "graphics/core/stretch_plan.h"
#include "graphics/draw/stretch.h"

namespace velmora::graphics {

class StretchSink : public RowConsumer {
 public:
  // The sink that draws the plan's window of a picture whose rows have this shape into dest.
  // A plan whose rule the rows cannot give (alpha, a mask or bits missing) is a caller's fault:
  // std::logic_error.
  static std::unique_ptr<StretchSink> For(const StretchPlan& plan, const RowShape& shape, TBitmap dest);

  // After the last wanted row: the bitmap drawn on.
  TBitmap TakeDrawing() { return std::move(dest_); }

 protected:
  StretchSink(const StretchPlan& plan, TBitmap dest);
  // Whether anything is drawn: the window has pixels and the destination rectangle lies partly
  // on the bitmap. Then the bitmap has been given a format the drawing writes (3 or 4 bytes).
  bool Draws() const { return !clip_.Empty(); }

  TBitmap dest_;
  TRect window_;
  TRect destRect_;
  DestClip clip_;
  int destBytes_ = 4;
};

}  // namespace velmora::graphics
