// One thumbnail in the comparison window: its method's name and what the method does, its
// pixel and file size, its PSNR and SSIM against the reference, and the magnified picture,
// which can show the reference in its place.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "compare/method_facts.h"

class QCheckBox;
class QLabel;

namespace velmora::app {

class PictureView;
class SharedZoom;

class ThumbnailPane : public QWidget {
 public:
  ThumbnailPane(compare::Method method, SharedZoom* zoom, QWidget* parent);

  // The thumbnail file's pixels and its size on disk (below 0: made in memory, no file).
  void SetThumbnail(const QImage& thumbnail, qint64 fileBytes);
  // The reference of the thumbnail's size; a null image while it is being worked out.
  void SetReference(const QImage& reference);
  void SetFigures(double psnr, double ssim);
  // A text in place of the figures (being worked out, or why there are none).
  void SetFiguresText(const QString& text);
  // Shows the reference in place of the thumbnail (when there is one).
  void ShowReference(bool show);

  PictureView* View() const { return view_; }
  // Everything above the picture; the window gives every pane's header one height, so
  // that the pictures of all panes are of one size.
  QWidget* Header() const { return header_; }
  const QLabel* Caption() const { return caption_; }
  // What the method does and its file's prefix, under the caption.
  const QLabel* Subtitle() const { return subtitle_; }
  const QLabel* Details() const { return details_; }
  const QLabel* Figures() const { return figures_; }
  QCheckBox* ReferenceChoice() const { return showReference_; }

 private:
  void ShowChosenPicture();

  QString method_;
  QWidget* header_;
  QLabel* caption_;
  QLabel* subtitle_;
  QLabel* details_;
  QLabel* figures_;
  QCheckBox* showReference_;
  PictureView* view_;
  QImage thumbnail_;
  QString thumbnailDetails_;
  QImage reference_;
};

// "PSNR 31.42 dB · SSIM 0.9231"; identical pictures have an infinite PSNR.
QString FiguresText(double psnr, double ssim);
// "200 × 150 px · 31.4 KB"; a thumbnail made in memory (fileBytes below 0) is "not written to
// disk".
QString ThumbnailDetails(QSize size, qint64 fileBytes);
// "StretchDraw → Reference": the caption of a pane that shows the reference.
QString ReferenceCaption(const QString& method);
// "200 × 150 px · reference, not a file"
QString ReferenceDetails(QSize size);

}  // namespace velmora::app
