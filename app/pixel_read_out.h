// The status line of the comparison window: the picture pixel under the pointer and its
// colour in each thumbnail and in the reference.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "zoom_geometry.h"

namespace velmora::app {

struct ReadOutPictures {
  QImage stretched;           // thumb1_<name>.png
  QImage smooth;              // thumb_<name>.png
  QImage stretchedReference;  // of the stretched thumbnail's size, onto white; null while it is being worked out
  QImage smoothReference;     // of the smooth thumbnail's size, over black
  // For an opaque source and thumbnails of one size both references are the same picture,
  // and one is read out.
  bool referencesDiffer = false;
};

// "x 12, y 40 · StretchDraw 255 255 255 · ScaleImage 250 248 251 · Reference 251 249 250".
// A picture that does not reach the pixel (the thumbnails may differ by a pixel) reads "–".
// Without a pixel, the hint to point at one.
QString PixelReadOut(std::optional<PixelPoint> pixel, const ReadOutPictures& pictures);

}  // namespace velmora::app
