// A picture view: shows the last picture loaded into it at its natural size from its
// top-left corner and takes that picture's size. Empty, it draws nothing.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "graphics/core/bitmap.h"

namespace velmora::app {

// The picture as 24-bit colour, one QImage pixel per picture pixel.
QImage ToQImage(const graphics::TGraphic& graphic);

// Reads a picture file with the registered picture formats (chosen by its extension) as the
// views show it. Touches no widget, so it may run off the interface thread. Throws
// PictureError.
QImage ReadPicture(const std::string& path);

// How many device pixels each picture pixel spans on each side on a screen with the given
// ratio of device to logical pixels. Whole numbers only: a fractional spread would blur or
// unevenly widen the pixels that the two thumbnails are compared by.
int DevicePixelsPerPicturePixel(qreal devicePixelRatio);

class TImage : public QWidget {
 public:
  using QWidget::QWidget;

  // Reads the file with the registered picture formats (chosen by its extension) and shows
  // it. A failure throws PictureError and leaves the view showing what it showed.
  void LoadFromFile(const std::string& path);
  // Shows a picture read with ReadPicture (for instance off the interface thread).
  void ShowPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The logical size that gives every picture pixel whole device pixels.
  void FitToPicture();

  QImage picture_;
};

}  // namespace velmora::app
