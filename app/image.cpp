#include "image.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QtGlobal>
#include <cmath>

#include "graphics/picture.h"

namespace velmora::app {

using graphics::TBitmap;
using graphics::TPixelFormat;

QImage ToQImage(const graphics::TGraphic& graphic) {
  TBitmap bitmap;
  bitmap.Assign(graphic);
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || !bitmap.HasPixels()) return {};
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto row = bitmap.Row(y);  // blue, green, red
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x) out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  return image;
}

int DevicePixelsPerPicturePixel(qreal devicePixelRatio) {
  return devicePixelRatio < 1 ? 1 : static_cast<int>(std::floor(devicePixelRatio + 1e-6));
}

QImage ReadPicture(const std::string& path) {
  graphics::TPicture loaded;
  loaded.LoadFromFile(path);
  return ToQImage(*loaded.Graphic());
}

void TImage::LoadFromFile(const std::string& path) { ShowPicture(ReadPicture(path)); }

void TImage::ShowPicture(const QImage& picture) {
  picture_ = picture;
  FitToPicture();
  update();
}

void TImage::FitToPicture() {
  if (picture_.isNull()) return;
  const qreal ratio = devicePixelRatioF();
  const qreal scale = DevicePixelsPerPicturePixel(ratio) / ratio;
  resize(static_cast<int>(std::ceil(picture_.width() * scale - 1e-6)),
         static_cast<int>(std::ceil(picture_.height() * scale - 1e-6)));
}

// A new pixel ratio changes how many device pixels a picture pixel gets, and so the view's
// logical size.
bool TImage::event(QEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  if (event->type() == QEvent::DevicePixelRatioChange) FitToPicture();
#endif
  return QWidget::event(event);
}

void TImage::showEvent(QShowEvent* event) {
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
  // Before Qt 6.6 a widget hears of no pixel-ratio change; the ratio changes when its window
  // moves to another screen, which the window tells. The window exists once it is shown.
  if (QWindow* handle = window()->windowHandle()) {
    connect(handle, &QWindow::screenChanged, this, &TImage::FitToPicture, Qt::UniqueConnection);
  }
#endif
  QWidget::showEvent(event);
}

void TImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const qreal ratio = devicePixelRatioF();
  const qreal scale = DevicePixelsPerPicturePixel(ratio) / ratio;
  painter.drawImage(QRectF(0, 0, picture_.width() * scale, picture_.height() * scale), picture_);
}

}  // namespace velmora::app
