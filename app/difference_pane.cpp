#include "difference_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>

#include "compare/heat_color.h"
#include "compare_texts.h"
#include "form_font.h"
#include "heat_legend.h"
#include "pane_layout.h"
#include "picture_view.h"
#include "rgb_image_conversion.h"
#include "thumbnail/thumb_size.h"
#include "wrapped_text.h"

namespace velmora::app {

QString ShareText(const compare::DifferenceMap& map, int threshold) {
  return QString::fromUtf8(text::kShare).arg(QString::number(map.ShareAbove(threshold) * 100.0, 'f', 1));
}

QString ShareToolTip(const compare::DifferenceMap& map, int threshold) {
  const qint64 pixels = qint64(map.Width()) * map.Height();
  return QString::fromUtf8(text::kShareToolTip)
      .arg(QString::number(map.ShareAbove(threshold) * 100.0, 'f', 1), QLocale::c().toString(pixels));
}

QString SidesText(DifferencePane::Sides sides) {
  const QString stretchDraw = QString::fromUtf8(text::kStretchDraw), scaleImage = QString::fromUtf8(text::kScaleImage);
  const QString reference = QString::fromUtf8(text::kReferenceSide);
  switch (sides) {
    case DifferencePane::Sides::StretchDrawAndReference:
      return QString::fromUtf8(text::kDifferenceOf).arg(stretchDraw, reference);
    case DifferencePane::Sides::ScaleImageAndReference:
      return QString::fromUtf8(text::kDifferenceOf).arg(scaleImage, reference);
    case DifferencePane::Sides::StretchDrawAndScaleImage: break;
  }
  return QString::fromUtf8(text::kDifferenceOf).arg(stretchDraw, scaleImage);
}

DifferencePane::DifferencePane(SharedZoom* zoom, QWidget* parent)
    : QWidget(parent),
      header_(new QWidget(this)),
      sides_(new QLabel(header_)),
      threshold_(new QSpinBox(header_)),
      share_(new QLabel(header_)),
      largest_(new QLabel(header_)),
      view_(new PictureView(zoom, this)),
      legend_(new HeatLegend(header_)) {
  auto* caption = new QLabel(QString::fromUtf8(text::kDifference), header_);
  caption->setFont(FormFont(13, true));
  auto* thresholdLabel = new QLabel(QString::fromUtf8(text::kThreshold), header_);
  setAccessibleName(QString::fromUtf8(text::kDifference));
  threshold_->setAccessibleName(QString::fromUtf8(text::kThresholdName));
  view_->setAccessibleName(QString::fromUtf8(text::kDifferenceMapName));
  view_->setAccessibleDescription(QString::fromUtf8(text::kDifferenceMapDescription));
  legend_->setAccessibleName(QString::fromUtf8(text::kLegendName));
  const QString thresholdTip = WrappedText(QString::fromUtf8(text::kThresholdToolTip));
  for (QWidget* widget : std::initializer_list<QWidget*>{thresholdLabel, threshold_, legend_}) {
    widget->setToolTip(thresholdTip);
  }
  threshold_->setRange(0, 254);
  threshold_->setValue(0);
  thresholdLabel->setBuddy(threshold_);
  connect(threshold_, &QSpinBox::valueChanged, this, [this](int value) {
    legend_->SetThreshold(value);
    ShowMap();
    ShowShare();
  });
  // Room for the widest texts from the start: a pane that widened when a comparison fills them
  // in would make its column wider than the others, and the panes would no longer show one region.
  share_->setMinimumWidth(share_->fontMetrics().horizontalAdvance(
      QStringLiteral(": ") + QString::fromUtf8(text::kShare).arg(QStringLiteral("100.0"))));
  largest_->setMinimumWidth(
      largest_->fontMetrics().horizontalAdvance(QString::fromUtf8(text::kLargestDifference).arg(255)));
  sides_->setToolTip(WrappedText(QString::fromUtf8(text::kSidesToolTip)));
  sides_->setMinimumWidth(sides_->fontMetrics().horizontalAdvance(SidesText(Sides::StretchDrawAndReference)));

  // "Difference  StretchDraw ↔ ScaleImage" over "largest difference: 240 of 255", the legend
  // beside them; under them "pixels differing by more than [4]: 12.3 %". The legend beside the
  // captions rather than beside the threshold's phrase: two columns of panes stay narrow enough
  // to fit beside the main window on a laptop's screen, and the header grows by no more than
  // the threshold's line.
  auto* captionRow = new QHBoxLayout;
  captionRow->setSpacing(4);
  captionRow->addWidget(caption);
  captionRow->addWidget(sides_, 1);
  auto* captions = new QVBoxLayout;
  captions->setSpacing(1);
  captions->addLayout(captionRow);
  captions->addWidget(largest_);
  auto* firstRow = new QHBoxLayout;
  firstRow->setSpacing(8);
  firstRow->addLayout(captions);
  firstRow->addWidget(legend_, 1, Qt::AlignTop);
  // The threshold's phrase reads as one: "pixels differing by more than [4]: 12.3 %".
  auto* secondRow = new QHBoxLayout;
  secondRow->setSpacing(2);
  secondRow->addWidget(thresholdLabel);
  secondRow->addSpacing(3);
  secondRow->addWidget(threshold_);
  secondRow->addWidget(share_);
  secondRow->addStretch(1);
  // The threshold's line right under the legend: the legend's figures have no descenders, so
  // the bottom of their line already parts them, and the header stays about as high as the
  // other panes' headers.
  auto* rows = new QVBoxLayout;
  rows->setSpacing(0);
  rows->addLayout(firstRow);
  rows->addLayout(secondRow);
  LayOutPane(this, header_, rows, view_);
  sides_->setText(SidesText(shown_));
}

void DifferencePane::SetThumbnails(const compare::RgbImage& stretched, const compare::RgbImage& smooth) {
  stretched_ = stretched;
  smooth_ = smooth;
  stretchedReference_ = {};
  smoothReference_ = {};
  MapChosenSides();
}

void DifferencePane::SetReferences(const compare::RgbImage& stretchedReference,
                                   const compare::RgbImage& smoothReference) {
  stretchedReference_ = stretchedReference;
  smoothReference_ = smoothReference;
  MapChosenSides();
}

void DifferencePane::Compare(Sides sides) {
  chosen_ = sides;
  MapChosenSides();
}

void DifferencePane::MapChosenSides() {
  const compare::RgbImage* a = &stretched_;
  const compare::RgbImage* b = &smooth_;
  shown_ = Sides::StretchDrawAndScaleImage;
  if (chosen_ == Sides::StretchDrawAndReference && stretchedReference_.width > 0) {
    b = &stretchedReference_;
    shown_ = chosen_;
  } else if (chosen_ == Sides::ScaleImageAndReference && smoothReference_.width > 0) {
    a = &smooth_;
    b = &smoothReference_;
    shown_ = chosen_;
  }
  sides_->setText(SidesText(shown_));
  if (a->width > 0 && b->width > 0) {
    map_.emplace(*a, *b);
  } else {
    map_.reset();
  }
  ShowMap();
  ShowShare();
}

void DifferencePane::ShowMap() {
  view_->SetPicture(map_ ? ToQImage(compare::PaintHeatMap(*map_, Threshold())) : QImage());
}

void DifferencePane::Clear() {
  stretched_ = smooth_ = stretchedReference_ = smoothReference_ = {};
  MapChosenSides();
}

void DifferencePane::SetThreshold(int threshold) { threshold_->setValue(threshold); }

int DifferencePane::Threshold() const { return threshold_->value(); }

QString DifferencePane::ShareText() const { return map_ ? app::ShareText(*map_, Threshold()) : QString(); }

QString DifferencePane::LargestText() const {
  return map_ ? QString::fromUtf8(text::kLargestDifference).arg(map_->Max()) : QString();
}

void DifferencePane::ShowShare() {
  share_->setText(map_ ? QStringLiteral(": ") + ShareText() : QString());
  share_->setToolTip(map_ ? ShareToolTip(*map_, Threshold()) : QString());
  largest_->setText(LargestText());
}

}  // namespace velmora::app
