// The one zoom and pan that every pane of the comparison window shows, so that all panes
// show the same picture region. Panes report their size and ask for changes; every change
// is announced to all of them.
#pragma once

#include <QObject>
#include <QSize>
#include <map>

#include "zoom_geometry.h"

namespace velmora::app {

class SharedZoom : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  const ZoomGeometry& Geometry() const { return geometry_; }

  // The largest width and the largest height of the pictures the panes show.
  void SetPictureSize(int width, int height);
  // A pane's size in device pixels. The panes share the smallest, so that a pane a pixel
  // wider than its neighbour does not pan differently.
  void SetViewSize(const QObject* view, QSize devicePixels);
  void RemoveView(const QObject* view);

  void Fit();
  void SetZoom(int zoom);
  void SetZoom(int zoom, PixelPoint anchor);
  void ZoomIn(PixelPoint anchor);
  void ZoomOut(PixelPoint anchor);
  void ZoomIn() { ZoomIn(Centre()); }
  void ZoomOut() { ZoomOut(Centre()); }
  void PanBy(int dx, int dy);

 signals:
  void Changed();

 private:
  PixelPoint Centre() const { return {geometry_.ViewportWidth() / 2, geometry_.ViewportHeight() / 2}; }
  void UpdateViewport();

  ZoomGeometry geometry_;
  std::map<const QObject*, QSize> viewSizes_;
};

}  // namespace velmora::app
