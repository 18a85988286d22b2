/*
 * Shows one method's thumbnail, or on request the reference it is measured against, under a header
 * of caption, sizes and figures. The setters only store what they are given and then call
 * ShowChosenPicture, as does the check box; that one method decides which picture is shown and
 * changes caption, details and view together, so that they agree. The figures are set separately
 * and stay the same whichever picture is shown.
 */
#include "thumbnail_pane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "compare_texts.h"
#include "form_font.h"
#include "pane_layout.h"
#include "picture_view.h"
#include "thumbnail/thumb_size.h"
#include "wrapped_text.h"

namespace velmora::app {

// The unit is part of the pattern, so an infinite PSNR reads "PSNR ∞ dB", with the SSIM to four
// decimals after it.
QString FiguresText(double psnr, double ssim) {
  const QString decibels = std::isinf(psnr) ? QStringLiteral("\u221e") : QString::number(psnr, 'f', 2);
  return QStringLiteral("PSNR %1 dB \u00b7 SSIM %2").arg(decibels, QString::number(ssim, 'f', 4));
}

// A negative fileBytes means that there is no file; 0 still counts as a file's size.
QString ThumbnailDetails(QSize size, qint64 fileBytes) {
  if (fileBytes < 0) {
    return QStringLiteral("%1 \u00d7 %2 px \u00b7 not written to disk").arg(size.width()).arg(size.height());
  }
  // The C locale and SI units give the same text on every system: 999949 bytes read "999.9 kB".
  const QString bytes = QLocale::c().formattedDataSize(fileBytes, 1, QLocale::DataSizeSIFormat);
  return QStringLiteral("%1 \u00d7 %2 px \u00b7 %3").arg(size.width()).arg(size.height()).arg(bytes);
}

QString ReferenceCaption(const QString& method) {
  return method + QStringLiteral(" \u2192 ") + QString::fromUtf8(text::kReference);
}

QString ReferenceDetails(QSize size) {
  return QString::fromUtf8(text::kReferenceDetails).arg(size.width()).arg(size.height());
}

// caption_ is built from method_, so method_ must be declared before it in the class.
ThumbnailPane::ThumbnailPane(compare::Method method, SharedZoom* zoom, QWidget* parent)
    : QWidget(parent),
      method_(QString::fromUtf8(compare::FactsOf(method).name)),
      header_(new QWidget(this)),
      caption_(new QLabel(method_, header_)),
      subtitle_(new QLabel(QString::fromStdString(compare::MethodSubtitle(method)), header_)),
      details_(new QLabel(header_)),
      figures_(new QLabel(header_)),
      showReference_(new QCheckBox(QString::fromUtf8(text::kShowReference), header_)),
      view_(new PictureView(zoom, this)) {
  caption_->setFont(FormFont(13, true));
  figures_->setFont(FormFont(13, false));
  figures_->setToolTip(WrappedText(QString::fromUtf8(text::kFiguresToolTip)));
  subtitle_->setForegroundRole(QPalette::PlaceholderText);
  // Stays disabled until SetReference brings a picture that is not null.
  showReference_->setEnabled(false);
  setAccessibleName(method_);
  setAccessibleDescription(subtitle_->text());
  view_->setAccessibleName(method_ + QStringLiteral(" thumbnail"));
  view_->setAccessibleDescription(QString::fromUtf8(text::kViewDescription));
  connect(showReference_, &QCheckBox::toggled, this, &ThumbnailPane::ShowChosenPicture);

  // Room for the longest caption and size line from the start: a pane that widened when it
  // shows the reference would widen the window or leave the panes of unequal width.
  const int largest = thumbnail::kMaxThumbSize;
  // Measured after the bold font is set above; measured earlier, the width would be that of
  // another font.
  caption_->setMinimumWidth(caption_->fontMetrics().horizontalAdvance(ReferenceCaption(method_)));
  int detailsWidth = 0;
  // The candidates are the reference's line, the line for a thumbnail without a file (-1) and one
  // with a long file size; the widest sets the minimum.
  for (const QString& line : {ReferenceDetails(QSize(largest, largest)), ThumbnailDetails(QSize(largest, largest), -1),
                              ThumbnailDetails(QSize(largest, largest), 999'949)}) {
    detailsWidth = std::max(detailsWidth, details_->fontMetrics().horizontalAdvance(line));
  }
  details_->setMinimumWidth(detailsWidth);

  // The name with the reference's switch; under it what the method does, with the sizes; then
  // the figures.
  auto* firstRow = new QHBoxLayout;
  firstRow->addWidget(caption_);
  firstRow->addStretch(1);
  firstRow->addWidget(showReference_);
  auto* details = new QHBoxLayout;
  details->addWidget(subtitle_);
  details->addStretch(1);
  details->addWidget(details_);
  auto* rest = new QVBoxLayout;
  rest->setSpacing(3);
  rest->addLayout(details);
  rest->addWidget(figures_);
  LayOutPane(this, header_, firstRow, rest, view_);
}

// A null thumbnail empties the size line too, instead of showing a size for no picture.
void ThumbnailPane::SetThumbnail(const QImage& thumbnail, qint64 fileBytes) {
  thumbnail_ = thumbnail;
  thumbnailDetails_ = thumbnail.isNull() ? QString() : ThumbnailDetails(thumbnail.size(), fileBytes);
  ShowChosenPicture();
}

void ThumbnailPane::SetReference(const QImage& reference) {
  reference_ = reference;
  // A null reference disables the box but leaves its tick, so the next reference is shown at once
  // if the box was ticked.
  showReference_->setEnabled(!reference.isNull());
  ShowChosenPicture();
}

void ThumbnailPane::SetFigures(double psnr, double ssim) { figures_->setText(FiguresText(psnr, ssim)); }

void ThumbnailPane::SetFiguresText(const QString& text) { figures_->setText(text); }

// Goes through the box, whose toggled signal updates the pane; asking for the state it already has
// does nothing. It can be ticked before a reference exists, and the thumbnail then stays until one
// is set.
void ThumbnailPane::ShowReference(bool show) { showReference_->setChecked(show); }

void ThumbnailPane::ShowChosenPicture() {
  // Both conditions are needed, as the box may be ticked while there is no reference; the
  // thumbnail is shown then.
  const bool reference = showReference_->isChecked() && !reference_.isNull();
  // The caption says when the pane shows the reference instead of the method's thumbnail.
  caption_->setText(reference ? ReferenceCaption(method_) : method_);
  // The reference's own size: it is worked out in memory and has no file to give a size of.
  details_->setText(reference ? ReferenceDetails(reference_.size()) : thumbnailDetails_);
  view_->SetPicture(reference ? reference_ : thumbnail_);
}

}  // namespace velmora::app
