#include "picture_preview.h"

#include <QFile>
#include <QPixmap>
#include <exception>
#include <string>

#include "graphics/picture_header.h"
#include "image.h"
#include "off_thread.h"
#include "thumbnail/thumbnail.h"

namespace velmora::app {

QImage PreviewImage(const QString& path, int side) {
  // The header alone tells the size, read as the routines read files: opened without
  // waiting (a FIFO would hold this pool thread, and the comparisons queued behind it, for
  // good), regular files only. A file of no picture kind the views read has no preview.
  const std::string file = QFile::encodeName(path).toStdString();
  const graphics::PictureKind kind = thumbnail::ChoosePictureKind(file);
  if (kind == graphics::PictureKind::None) return {};
  const graphics::PictureHeader header = graphics::ReadPictureHeader(file, kind);
  if (!header.regularFile) return {};
  if (header.HasSize() && qint64(*header.width) * *header.height > kMaxPreviewPixels) return {};
  try {
    QImage image = ReadPicture(file);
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
