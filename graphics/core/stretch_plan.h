// What the stretched drawing of a picture does: which of its pixels go where, by which rule.
#pragma once

#include "graphics/core/rect.h"
#include "graphics/core/row_consumer.h"

namespace velmora::graphics {

struct StretchPlan {
  enum class Rule {
    Nothing,          // nothing is drawn
    ColorOnColor,     // each pixel takes the colour of one picked pixel
    OverDestination,  // the picked pixel mixed into what the bitmap holds by its alpha
    MaskedMerge,      // the AND of the colours of a block's opaque pixels; a transparent block leaves the bitmap
    BitMerge,         // the AND of a block's bits (a 0 bit wins), then the colour of that bit
  };
  Rule rule = Rule::Nothing;
  TRect window;    // the picture's pixels that are drawn
  TRect destRect;  // where they go on the bitmap; it may reach past the bitmap's edges
};

// The whole picture into rect, by the rule its rows call for: alpha mixes, a mask merges the
// opaque pixels, bits merge, and anything else is drawn colour on colour.
inline StretchPlan WholePictureStretch(const RowShape& shape, const TRect& rect) {
  StretchPlan plan;
  plan.rule = shape.alpha    ? StretchPlan::Rule::OverDestination
              : shape.masked ? StretchPlan::Rule::MaskedMerge
              : shape.bits   ? StretchPlan::Rule::BitMerge
                             : StretchPlan::Rule::ColorOnColor;
  plan.window = TRect{0, 0, shape.width, shape.height};
  plan.destRect = rect;
  return plan;
}

}  // namespace velmora::graphics
