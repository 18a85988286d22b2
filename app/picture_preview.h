// The preview beside the file dialog's list: the selected picture, shrunk to fit. It is
// decoded off the interface thread, so that passing over a large picture never holds up the
// dialog; the newest selection wins and at most one decode runs at a time.
#pragma once

#include <QImage>
#include <QLabel>
#include <QString>

namespace velmora::app {

inline constexpr int kPreviewSidePx = 160;
// Larger pictures get no preview: decoding one would take seconds and hundreds of megabytes
// for a picture 160 pixels wide.
inline constexpr qint64 kMaxPreviewPixels = 40'000'000;

// The picture at path as the views read it, shrunk to fit side x side; a null image for a
// folder, a file the views cannot read, or a picture above kMaxPreviewPixels. Touches no
// widget, so it may run off the interface thread.
QImage PreviewImage(const QString& path, int side);

class PicturePreview : public QLabel {
 public:
  explicit PicturePreview(QWidget* parent);

  // Clears the preview and has the picture at path decoded for it.
  void Preview(const QString& path);
  // True while a decode runs.
  bool Decoding() const { return decoding_; }

 private:
  void Decode(const QString& path);

  QString wanted_;
  bool decoding_ = false;
};

}  // namespace velmora::app
