#include "heat_legend.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <cmath>

#include "compare/heat_color.h"

namespace velmora::app {
namespace {

constexpr int kRampHeight = 12;
constexpr int kMarkHeight = 5;
// Between the ramp and the figures under it.
constexpr int kLabelGap = 2;
// The values written under the ramp.
constexpr std::array<int, 6> kLabelled = {0, 4, 16, 64, 128, 255};

}  // namespace

HeatLegend::HeatLegend(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

void HeatLegend::SetThreshold(int threshold) {
  threshold_ = std::clamp(threshold, 0, 255);
  update();
}

// As high as the mark, the ramp and its figures under it, and no higher: the pane's header
// sets the height of all four headers.
QSize HeatLegend::sizeHint() const { return {300, kMarkHeight + kRampHeight + kLabelGap + fontMetrics().height()}; }

// Room for its six labels apart, and no more: it shares its line with the threshold.
QSize HeatLegend::minimumSizeHint() const { return {130, sizeHint().height()}; }

QRect HeatLegend::RampRect() const {
  const int margin = fontMetrics().horizontalAdvance(QStringLiteral("255")) / 2 + 1;
  return {margin, kMarkHeight, std::max(width() - 2 * margin, 1), kRampHeight};
}

// The ramp is laid out as the colours climb, with the square root of the difference: the
// small values, where thumbnails mostly differ, get room of their own.
int HeatLegend::PositionOf(int difference) const {
  const QRect ramp = RampRect();
  const double share = std::sqrt(std::clamp(difference, 0, 255) / 255.0);
  return ramp.left() + std::min(static_cast<int>(share * ramp.width()), ramp.width() - 1);
}

void HeatLegend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect ramp = RampRect();
  for (int x = 0; x < ramp.width(); ++x) {
    const double share = (x + 0.5) / ramp.width();
    const int difference = static_cast<int>(std::lround(share * share * 255));
    const auto level = static_cast<std::uint8_t>(std::clamp(difference, 0, 255));
    // The colours the map dims, dimmed here too: the part of the ramp up to the mark.
    const auto rgb = difference <= threshold_ ? compare::DimmedHeatColor(level) : compare::HeatColor(level);
    painter.fillRect(ramp.left() + x, ramp.top(), 1, ramp.height(), QColor(rgb[0], rgb[1], rgb[2]));
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(ramp.adjusted(0, 0, -1, -1));

  const int markX = PositionOf(threshold_);
  painter.setBrush(palette().color(QPalette::WindowText));
  painter.drawPolygon(QPolygon({QPoint(markX - 4, 0), QPoint(markX + 4, 0), QPoint(markX, kMarkHeight - 1)}));

  const int textTop = ramp.bottom() + kLabelGap;
  for (int value : kLabelled) {
    const QString label = QString::number(value);
    const int textWidth = fontMetrics().horizontalAdvance(label);
    painter.drawText(QRect(PositionOf(value) - textWidth / 2, textTop, textWidth + 1, fontMetrics().height()),
                     Qt::AlignCenter, label);
  }
}

}  // namespace velmora::app
