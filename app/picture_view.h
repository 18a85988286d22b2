// A pane's picture, magnified as the shared zoom says: whole device pixels per picture
// pixel at every pixel ratio, nothing smoothed. Dragging pans, Ctrl+wheel zooms at the
// pointer, the keyboard does both; every pane that shares the zoom follows.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "zoom_geometry.h"

namespace velmora::app {

class SharedZoom;

// The colour around the picture in every pane.
inline constexpr QRgb kPaneBackground = 0xFF3A3D41;

class PictureView : public QWidget {
  Q_OBJECT

 public:
  PictureView(SharedZoom* zoom, QWidget* parent);
  ~PictureView() override;

  // The picture shown (any format; kept as 32-bit RGB); a null image shows background only.
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  // The device pixel of the pane under a point in the widget's own (logical) coordinates.
  PixelPoint DevicePixelAt(QPointF position) const;

  // Room for the largest thumbnail whole at 1:1, in device pixels: the size a pane asks for.
  QSize sizeHint() const override;
  // Half of that: a pane gives up room to the sweep's chart or to a small screen rather than
  // grow its window past the screen; the zoom then says that "fit" cuts the picture.
  QSize minimumSizeHint() const override;

 signals:
  // The picture pixel under the pointer, or nothing when it left the picture or the pane.
  void PointerMoved(std::optional<velmora::app::PixelPoint> picturePixel);
  // Space pressed (true) or let go (false): the flicker pane shows its other picture meanwhile.
  void FlickerHeld(bool held);
  // Shift and an arrow key: the pixel read out moves by one picture pixel that way.
  void PixelStepped(int dx, int dy);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The pane's size in device pixels, rounded down: the whole pixels it surely covers.
  QSize DeviceSize() const;
  void ReportSize();

  QPointer<SharedZoom> zoom_;
  QSize reportedSize_;
  QImage picture_;
  // The frame last painted, kept so that a repaint with nothing changed only draws it.
  QImage frame_;
  qint64 frameOf_ = -1;
  PixelPoint frameOffset_;
  int frameZoom_ = 0;
  std::optional<PixelPoint> dragFrom_;  // device pixel where the last drag step ended
  int wheelZoomSteps_ = 0;              // Ctrl+wheel in eighths of a degree, not yet used
};

}  // namespace velmora::app
