/*
 * Draws a picture through a zoom geometry that several views share, and turns keys, wheel and
 * drags into calls on that zoom. Input never changes what is painted directly: the shared zoom
 * takes the request, its Changed signal schedules a repaint, and painting renders a new frame only
 * if something it depends on differs. Each view in turn reports its size in device pixels, which
 * the shared viewport is worked out from. The zoom is held weakly, so the handlers that use it
 * check that it still exists.
 */
#include "picture_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "shared_zoom.h"
#include "thumbnail/thumb_size.h"
#include "zoomed_frame.h"

namespace velmora::app {
namespace {

// One notch of a mouse wheel (Qt's angle delta, in eighths of a degree).
constexpr int kWheelNotch = 120;
// A plain wheel notch pans by this many device pixels.
constexpr int kWheelPanPx = 60;

}  // namespace

PictureView::PictureView(SharedZoom* zoom, QWidget* parent) : QWidget(parent), zoom_(zoom) {
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::CrossCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel of the pane is painted each time
  // zoom must not be null here, although it may be destroyed before the view later on.
  connect(zoom_, &SharedZoom::Changed, this, qOverload<>(&QWidget::update));
}

PictureView::~PictureView() {
  // Without this the size of a destroyed view would go on limiting the viewport of the remaining
  // ones.
  if (zoom_) zoom_->RemoveView(this);
}

void PictureView::SetPicture(const QImage& picture) {
  picture_ = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
  update();
}

PixelPoint PictureView::DevicePixelAt(QPointF position) const {
  const qreal ratio = devicePixelRatioF();
  // Floor, not a plain cast: during a drag the pointer can be left of the pane, where -0.5 must
  // give pixel -1 and not 0. At ratio 1.5, x 10.5 is 15.75 and falls in pixel 15.
  return {static_cast<int>(std::floor(position.x() * ratio)), static_cast<int>(std::floor(position.y() * ratio))};
}

QSize PictureView::sizeHint() const {
  // The small subtraction keeps a rounding error in the division from adding a whole pixel:
  // 200.0000000001 stays 200 instead of becoming 201.
  const int side = static_cast<int>(std::ceil(thumbnail::kMaxThumbSize / devicePixelRatioF() - 1e-6));
  return {side, side};
}

QSize PictureView::minimumSizeHint() const {
  const int side = static_cast<int>(std::ceil(thumbnail::kMaxThumbSize / 2 / devicePixelRatioF() - 1e-6));
  return {side, side};
}

QSize PictureView::DeviceSize() const {
  const qreal ratio = devicePixelRatioF();
  return {static_cast<int>(std::floor(width() * ratio + 1e-6)), static_cast<int>(std::floor(height() * ratio + 1e-6))};
}

void PictureView::ReportSize() {
  // Stored before the zoom is told, so that a repaint caused by this report finds the sizes equal
  // and does not report again.
  reportedSize_ = DeviceSize();
  if (zoom_) zoom_->SetViewSize(this, reportedSize_);
}

void PictureView::paintEvent(QPaintEvent*) {
  if (!zoom_) return;
  const qreal ratio = devicePixelRatioF();
  // The pixel ratio may have changed with the screen; the shared viewport follows.
  if (DeviceSize() != reportedSize_) ReportSize();
  // Read after the size report, which may have changed the viewport and with it the offset.
  const ZoomGeometry& geometry = zoom_->Geometry();
  // Rounded up, unlike DeviceSize, so that a partly covered edge pixel is painted too. A width of
  // 101 at ratio 1.25 is 126.25 device pixels: the frame is 127 wide while the zoom is told 126.
  const QSize frameSize(static_cast<int>(std::ceil(width() * ratio - 1e-6)),
                        static_cast<int>(std::ceil(height() * ratio - 1e-6)));
  // These four values decide the frame's content. Anything new that affects rendering has to join
  // this test, or a stale frame stays on screen. The cache key stands for the picture without
  // comparing its pixels.
  if (frame_.size() != frameSize || frameOf_ != picture_.cacheKey() || frameOffset_ != geometry.Offset() ||
      frameZoom_ != geometry.Zoom()) {
    if (frame_.size() != frameSize) frame_ = QImage(frameSize, QImage::Format_RGB32);
    RenderZoomedFrame(picture_, geometry, frame_, kPaneBackground);
    frameOf_ = picture_.cacheKey();
    frameOffset_ = geometry.Offset();
    frameZoom_ = geometry.Zoom();
  }
  // The frame is in device pixels already: with its ratio set, Qt draws it 1:1.
  frame_.setDevicePixelRatio(ratio);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QPointF(0, 0), frame_);
}

void PictureView::resizeEvent(QResizeEvent* event) {
  ReportSize();
  QWidget::resizeEvent(event);
}

void PictureView::showEvent(QShowEvent* event) {
  ReportSize();
  QWidget::showEvent(event);
}

void PictureView::keyPressEvent(QKeyEvent* event) {
  if (!zoom_) return QWidget::keyPressEvent(event);
  const ZoomGeometry& geometry = zoom_->Geometry();
  // An arrow pans an eighth of the pane; with Shift it moves the pixel read out instead, so
  // that the keyboard reads out any pixel as the pointer does.
  if (event->modifiers() & Qt::ShiftModifier) {
    // Shift with another key falls through to the switch below, so a plus sign typed with Shift
    // still zooms in.
    switch (event->key()) {
      case Qt::Key_Left: emit PixelStepped(-1, 0); return event->accept();
      case Qt::Key_Right: emit PixelStepped(1, 0); return event->accept();
      case Qt::Key_Up: emit PixelStepped(0, -1); return event->accept();
      case Qt::Key_Down: emit PixelStepped(0, 1); return event->accept();
      default: break;
    }
  }
  // At least one whole picture pixel: a viewport 100 wide at zoom 16 would give 12, so the step
  // becomes 16; at 640 wide it is 80.
  const int stepX = std::max(geometry.Zoom(), geometry.ViewportWidth() / 8);
  const int stepY = std::max(geometry.Zoom(), geometry.ViewportHeight() / 8);
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoom_->ZoomIn(); break;
    case Qt::Key_Minus: zoom_->ZoomOut(); break;
    case Qt::Key_0: zoom_->Fit(); break;
    case Qt::Key_1: zoom_->SetZoom(1); break;
    // The picture moves the other way: the right arrow shows more of its right.
    case Qt::Key_Left: zoom_->PanBy(stepX, 0); break;
    case Qt::Key_Right: zoom_->PanBy(-stepX, 0); break;
    case Qt::Key_Up: zoom_->PanBy(0, stepY); break;
    case Qt::Key_Down: zoom_->PanBy(0, -stepY); break;
    case Qt::Key_Space:
      // A held key repeats as pairs of release and press; passing those on would make the pictures
      // alternate while Space is down.
      if (!event->isAutoRepeat()) emit FlickerHeld(true);
      break;
    default: return QWidget::keyPressEvent(event);
  }
  event->accept();
}

void PictureView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) emit FlickerHeld(false);
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void PictureView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragFrom_ = DevicePixelAt(event->position());
  setCursor(Qt::ClosedHandCursor);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
  const PixelPoint device = DevicePixelAt(event->position());
  if (dragFrom_ && (event->buttons() & Qt::LeftButton) && zoom_) {
    zoom_->PanBy(device.x - dragFrom_->x, device.y - dragFrom_->y);
    // Each move pans only by the distance since the previous one: from 100 to 107 pans by 7, and
    // the next step counts from 107.
    dragFrom_ = device;
  }
  // Looked up after the pan, so the pixel reported matches the picture's new position.
  if (zoom_) emit PointerMoved(zoom_->Geometry().PixelAt(device));
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  dragFrom_.reset();
  setCursor(Qt::CrossCursor);
}

void PictureView::wheelEvent(QWheelEvent* event) {
  if (!zoom_) return;
  const QPoint delta = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    // Touchpads send small steps: a zoom step is taken for each whole notch.
    wheelZoomSteps_ += delta.y();
    const PixelPoint anchor = DevicePixelAt(event->position());
    // The rest below one notch stays for the next event: three steps of 50 make 150, which zooms
    // in once and leaves 30.
    for (; wheelZoomSteps_ >= kWheelNotch; wheelZoomSteps_ -= kWheelNotch) zoom_->ZoomIn(anchor);
    for (; wheelZoomSteps_ <= -kWheelNotch; wheelZoomSteps_ += kWheelNotch) zoom_->ZoomOut(anchor);
  } else if (event->modifiers() & Qt::ShiftModifier) {
    zoom_->PanBy(delta.y() * kWheelPanPx / kWheelNotch, 0);
  } else {
    // Multiplied before dividing, since the integer division of a small delta by a notch would
    // give 0: a delta of 15 pans by 7.
    zoom_->PanBy(delta.x() * kWheelPanPx / kWheelNotch, delta.y() * kWheelPanPx / kWheelNotch);
  }
  event->accept();
}

void PictureView::leaveEvent(QEvent* event) {
  emit PointerMoved(std::nullopt);
  QWidget::leaveEvent(event);
}

}  // namespace velmora::app
