/*
 * Keeps one zoom geometry for several views and emits Changed after updating it, so that listeners
 * read the new state. The viewport is the smallest width and height among the registered views,
 * which keeps one offset and zoom usable in all of them.
 */
#include "shared_zoom.h"

#include <algorithm>
#include <climits>

namespace velmora::app {

void SharedZoom::SetPictureSize(int width, int height) {
  geometry_.SetPictureSize(width, height);
  emit Changed();
}

void SharedZoom::SetViewSize(const QObject* view, QSize devicePixels) {
  // The view serves only as a key here.
  viewSizes_[view] = devicePixels;
  UpdateViewport();
}

void SharedZoom::RemoveView(const QObject* view) {
  if (viewSizes_.erase(view) != 0) UpdateViewport();
}

void SharedZoom::UpdateViewport() {
  int width = INT_MAX, height = INT_MAX;
  for (const auto& [view, size] : viewSizes_) {
    // The two minimums may come from different views: 400 x 300 and 380 x 320 give 380 x 300.
    width = std::min(width, size.width());
    height = std::min(height, size.height());
  }
  if (viewSizes_.empty()) width = height = 0;
  if (width == geometry_.ViewportWidth() && height == geometry_.ViewportHeight()) return;
  geometry_.SetViewportSize(width, height);
  emit Changed();
}

void SharedZoom::Fit() {
  geometry_.Fit();
  emit Changed();
}

void SharedZoom::SetZoom(int zoom) {
  geometry_.SetZoom(zoom);
  emit Changed();
}

void SharedZoom::SetZoom(int zoom, PixelPoint anchor) {
  geometry_.SetZoom(zoom, anchor);
  emit Changed();
}

void SharedZoom::ZoomIn(PixelPoint anchor) { SetZoom(NextZoomIn(geometry_.Zoom()), anchor); }

void SharedZoom::ZoomOut(PixelPoint anchor) { SetZoom(NextZoomOut(geometry_.Zoom()), anchor); }

void SharedZoom::PanBy(int dx, int dy) {
  const PixelPoint before = geometry_.Offset();
  geometry_.PanBy(dx, dy);
  // A pan that leaves the offset where it was causes no repaint.
  if (geometry_.Offset() != before) emit Changed();
}

}  // namespace velmora::app
