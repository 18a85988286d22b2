/*
 * Composes the status line for one picture pixel by looking up the same coordinates in each
 * picture that applies. The pictures are independent of each other, so one that is null or too
 * small affects only its own entry.
 */
#include "pixel_read_out.h"

#include <QStringList>

#include "compare_texts.h"

namespace velmora::app {
namespace {

QString ColourAt(const QImage& picture, PixelPoint pixel) {
  // The bounds test has to come before pixel(), which needs a coordinate inside the image: a
  // picture 100 wide has x from 0 to 99.
  if (picture.isNull() || !picture.valid(pixel.x, pixel.y)) return QStringLiteral("\u2013");
  const QRgb rgb = picture.pixel(pixel.x, pixel.y);
  return QStringLiteral("%1 %2 %3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

QString Entry(const char* name, const QImage& picture, PixelPoint pixel) {
  return QString::fromUtf8(name) + u' ' + ColourAt(picture, pixel);
}

}  // namespace

QString PixelReadOut(std::optional<PixelPoint> pixel, const ReadOutPictures& pictures) {
  if (!pixel) return QString::fromUtf8(text::kReadOutHint);
  QStringList parts;
  parts << QStringLiteral("x %1, y %2").arg(pixel->x).arg(pixel->y);
  parts << Entry(text::kStretchDraw, pictures.stretched, *pixel);
  parts << Entry(text::kScaleImage, pictures.smooth, *pixel);
  if (pictures.referencesDiffer) {
    parts << Entry(text::kReferenceForStretchDraw, pictures.stretchedReference, *pixel);
    parts << Entry(text::kReferenceForScaleImage, pictures.smoothReference, *pixel);
  } else if (!pictures.smoothReference.isNull()) {
    // A single reference that is still null is left out entirely, whereas differing references
    // show a dash.
    parts << Entry(text::kReference, pictures.smoothReference, *pixel);
  }
  return parts.join(QStringLiteral(" \u00b7 "));
}

}  // namespace velmora::app
