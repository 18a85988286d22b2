// Pictures between the comparison layer's plain RGB bytes and Qt's images.
#pragma once

#include <QImage>

#include "compare/rgb_image.h"

namespace velmora::app {

// 32-bit RGB, one pixel per picture pixel. An inconsistent picture gives a null image.
QImage ToQImage(const compare::RgbImage& picture);
// The colour of every pixel of any image (alpha is dropped).
compare::RgbImage ToRgbImage(const QImage& image);

}  // namespace velmora::app
