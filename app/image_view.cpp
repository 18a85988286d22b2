/*
 * Turns a loaded graphic into a QImage and shows it with whole device pixels per picture pixel.
 * FitToPicture and paintEvent derive the same scale from the current pixel ratio, so the widget's
 * size and the drawn picture match.
 */
#include "image_view.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "graphics/picture.h"

namespace velmora::app {

using graphics::TBitmap;
using graphics::TPixelFormat;

QImage ToQImage(const graphics::TGraphic& graphic) {
  TBitmap bitmap;
  // The format is changed on this copy, as the graphic itself is const.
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
  // The small addend keeps a ratio such as 1.9999999 from falling to 1; 1.5 still gives 1.
  return devicePixelRatio < 1 ? 1 : static_cast<int>(std::floor(devicePixelRatio + 1e-6));
}

void TImage::LoadFromFile(const std::string& path) {
  graphics::TPicture loaded;
  loaded.LoadFromFile(path);
  // Assigned only once loading has succeeded, so an exception leaves the old picture.
  picture_ = ToQImage(*loaded.Graphic());
  FitToPicture();
  update();
}

void TImage::FitToPicture() {
  if (picture_.isNull()) return;
  const qreal ratio = devicePixelRatioF();
  const qreal scale = DevicePixelsPerPicturePixel(ratio) / ratio;
  // At ratio 1.5 a width of 100 becomes 66.67, rounded up to 67; the subtraction stops rounding
  // noise from adding a pixel.
  resize(static_cast<int>(std::ceil(picture_.width() * scale - 1e-6)),
         static_cast<int>(std::ceil(picture_.height() * scale - 1e-6)));
}

bool TImage::event(QEvent* event) {
  // Moving to a screen with another pixel ratio changes how many device pixels a picture
  // pixel gets, and so the view's logical size.
  if (event->type() == QEvent::ScreenChangeInternal) FitToPicture();
  return QWidget::event(event);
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
