#include "difference_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>

#include "compare/heat_color.h"
#include "compare_texts.h"
#include "form_font.h"
#include "heat_legend.h"
#include "pane_layout.h"
#include "picture_view.h"
#include "rgb_image_conversion.h"
#include "thumbnail/thumb_size.h"

namespace velmora::app {

QString ShareText(const compare::DifferenceMap& map, int threshold) {
  const qint64 pixels = qint64(map.Width()) * map.Height();
  const QString percent = QString::number(map.ShareAbove(threshold) * 100.0, 'f', 1);
  return QStringLiteral("%1 % of %2 pixels").arg(percent, QLocale::c().toString(pixels));
}

DifferencePane::DifferencePane(SharedZoom* zoom, QWidget* parent)
    : QWidget(parent),
      header_(new QWidget(this)),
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
  threshold_->setRange(0, 254);
  threshold_->setValue(0);
  thresholdLabel->setBuddy(threshold_);
  connect(threshold_, &QSpinBox::valueChanged, this, [this](int value) {
    legend_->SetThreshold(value);
    ShowMap();
    ShowShare();
  });
  auto* dimmed = new QLabel(QString::fromUtf8(text::kDimmedNote), header_);
  // Room for the widest texts from the start: a pane that widened when a comparison fills them
  // in would make its column wider than the others, and the panes would no longer show one region.
  const qint64 mostPixels = qint64(thumbnail::kMaxThumbSize) * thumbnail::kMaxThumbSize;
  share_->setMinimumWidth(share_->fontMetrics().horizontalAdvance(
      QStringLiteral("100.0 % of %1 pixels").arg(QLocale::c().toString(mostPixels))));
  largest_->setMinimumWidth(
      largest_->fontMetrics().horizontalAdvance(QString::fromUtf8(text::kLargestDifference).arg(255)));

  // "12.3 % of 30000 pixels differ by more than [4]", then the legend.
  // Close together: the rows are read as sentences, and are the widest of the panes.
  auto* firstRow = new QHBoxLayout;
  firstRow->setSpacing(4);
  firstRow->addWidget(caption);
  firstRow->addStretch(1);
  firstRow->addWidget(share_);
  firstRow->addWidget(thresholdLabel);
  firstRow->addWidget(threshold_);
  auto* secondRow = new QHBoxLayout;
  secondRow->setSpacing(4);
  secondRow->addWidget(legend_, 1);
  secondRow->addWidget(dimmed, 0, Qt::AlignTop);
  secondRow->addSpacing(8);
  secondRow->addWidget(largest_, 0, Qt::AlignTop);
  LayOutPane(this, header_, firstRow, secondRow, view_);
}

void DifferencePane::SetThumbnails(const compare::RgbImage& stretched, const compare::RgbImage& smooth) {
  map_.emplace(stretched, smooth);
  ShowMap();
  ShowShare();
}

void DifferencePane::ShowMap() {
  view_->SetPicture(map_ ? ToQImage(compare::PaintHeatMap(*map_, Threshold())) : QImage());
}

void DifferencePane::Clear() {
  map_.reset();
  view_->SetPicture({});
  ShowShare();
}

void DifferencePane::SetThreshold(int threshold) { threshold_->setValue(threshold); }

int DifferencePane::Threshold() const { return threshold_->value(); }

QString DifferencePane::ShareText() const { return map_ ? app::ShareText(*map_, Threshold()) : QString(); }

QString DifferencePane::LargestText() const {
  return map_ ? QString::fromUtf8(text::kLargestDifference).arg(map_->Max()) : QString();
}

void DifferencePane::ShowShare() {
  share_->setText(ShareText());
  largest_->setText(LargestText());
}

}  // namespace velmora::app
