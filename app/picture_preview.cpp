#include "picture_preview.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <exception>

#include "image.h"
#include "off_thread.h"

namespace velmora::app {

QImage PreviewImage(const QString& path, int side) {
  if (!QFileInfo(path).isFile()) return {};
  // The header alone tells the size of the kinds Qt knows; the rest are decoded and
  // checked after.
  const QSize size = QImageReader(path).size();
  if (size.isValid() && qint64(size.width()) * size.height() > kMaxPreviewPixels) return {};
  try {
    QImage image = ReadPicture(QFile::encodeName(path).toStdString());
    if (image.isNull() || qint64(image.width()) * image.height() > kMaxPreviewPixels) return {};
    if (image.width() > side || image.height() > side) {
      image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
  } catch (const std::exception&) {
    // A file the views cannot read has no preview; choosing it shows why in the error box.
    return {};
  }
}

PicturePreview::PicturePreview(QWidget* parent) : QLabel(parent) {
  setFixedSize(kPreviewSidePx + 8, kPreviewSidePx + 8);
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::StyledPanel);
}

void PicturePreview::Preview(const QString& path) {
  clear();
  wanted_ = path;
  if (!decoding_ && !path.isEmpty()) Decode(path);
}

void PicturePreview::Decode(const QString& path) {
  decoding_ = true;
  RunOffThread(
      this, [path] { return PreviewImage(path, kPreviewSidePx); },
      [this, path](const QImage& image) {
        decoding_ = false;
        if (path == wanted_) {
          if (!image.isNull()) setPixmap(QPixmap::fromImage(image));
        } else if (!wanted_.isEmpty()) {
          Decode(wanted_);  // the user moved on meanwhile
        }
      });
}

}  // namespace velmora::app
