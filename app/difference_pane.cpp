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
#include "picture_view.h"
#include "rgb_image_conversion.h"

namespace velmora::app {

QString ShareText(const compare::DifferenceMap& map, int threshold) {
  const qint64 pixels = qint64(map.Width()) * map.Height();
  const QString percent = QString::number(map.ShareAbove(threshold) * 100.0, 'f', 1);
  return QStringLiteral("%1 % of %2 pixels differ by more than %3 (largest difference %4)")
      .arg(percent, QLocale::c().toString(pixels))
      .arg(threshold)
      .arg(map.Max());
}

DifferencePane::DifferencePane(SharedZoom* zoom, QWidget* parent)
    : QWidget(parent),
      threshold_(new QSpinBox(this)),
      share_(new QLabel(this)),
      view_(new PictureView(zoom, this)),
      legend_(new HeatLegend(this)) {
  auto* caption = new QLabel(QString::fromUtf8(text::kDifference), this);
  caption->setFont(FormFont(13, true));
  auto* thresholdLabel = new QLabel(QString::fromUtf8(text::kThreshold), this);
  threshold_->setRange(0, 254);
  threshold_->setValue(0);
  threshold_->setFocusPolicy(Qt::ClickFocus);
  thresholdLabel->setBuddy(threshold_);
  connect(threshold_, &QSpinBox::valueChanged, this, [this](int value) {
    legend_->SetThreshold(value);
    ShowShare();
  });

  auto* header = new QHBoxLayout;
  header->addWidget(caption);
  header->addStretch(1);
  header->addWidget(thresholdLabel);
  header->addWidget(threshold_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(3);
  layout->addLayout(header);
  layout->addWidget(share_);
  layout->addWidget(view_, 1);
  layout->addWidget(legend_);
}

void DifferencePane::SetThumbnails(const compare::RgbImage& stretched, const compare::RgbImage& smooth) {
  map_.emplace(stretched, smooth);
  view_->SetPicture(ToQImage(compare::PaintHeatMap(*map_)));
  ShowShare();
}

void DifferencePane::Clear() {
  map_.reset();
  view_->SetPicture({});
  ShowShare();
}

void DifferencePane::SetThreshold(int threshold) { threshold_->setValue(threshold); }

int DifferencePane::Threshold() const { return threshold_->value(); }

QString DifferencePane::ShareText() const { return map_ ? app::ShareText(*map_, Threshold()) : QString(); }

void DifferencePane::ShowShare() { share_->setText(ShareText()); }

}  // namespace velmora::app
