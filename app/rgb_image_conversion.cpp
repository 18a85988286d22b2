/*
 * Copies pixels row by row between packed three-byte RGB and Qt's 32-bit format. Both directions
 * go through each side's own row access, so neither depends on how the other pads its rows.
 */
#include "rgb_image_conversion.h"

#include <stdexcept>

namespace velmora::app {

QImage ToQImage(const compare::RgbImage& picture) {
  try {
    // Checked before any row is read; the exception ends here and becomes a null image.
    compare::CheckLayout(picture);
  } catch (const std::invalid_argument&) {
    return {};
  }
  if (picture.width <= 0 || picture.height <= 0) return {};
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y) {
    const auto row = picture.Row(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.width; ++x) out[x] = qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
  }
  return image;
}

compare::RgbImage ToRgbImage(const QImage& image) {
  if (image.isNull()) return {};
  // Converting first lets every row be read as QRgb values, whatever format the image came in,
  // such as one with a palette.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  compare::RgbImage picture = compare::MakeRgbImage(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    auto row = picture.Row(y);
    for (int x = 0; x < rgb.width(); ++x) {
      row[3 * x] = static_cast<std::uint8_t>(qRed(in[x]));
      row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
      row[3 * x + 2] = static_cast<std::uint8_t>(qBlue(in[x]));
    }
  }
  return picture;
}

}  // namespace velmora::app
