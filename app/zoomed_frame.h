// One frame of a magnified pane, in device pixels: every picture pixel becomes a zoom x zoom
// block of its own colour, placed where the zoom geometry says, and everything else the
// background. Qt then draws the frame 1:1, so nothing is smoothed or unevenly widened.
#pragma once

#include <QImage>

#include "zoom_geometry.h"

namespace velmora::app {

// Fills frame (Format_RGB32, its size the pane's size in device pixels) with picture
// (Format_RGB32, or null for none) as geometry places it. The picture may be smaller than
// the geometry's picture size; the rest is background.
void RenderZoomedFrame(const QImage& picture, const ZoomGeometry& geometry, QImage& frame, QRgb background);

}  // namespace velmora::app
