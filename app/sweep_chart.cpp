#include "sweep_chart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "thumbnail/thumb_size.h"

namespace velmora::app {
namespace {

constexpr int kLeftMargin = 44, kRightMargin = 10, kTopMargin = 8, kBottomMargin = 22;
const QColor kSmoothColor(0x1f, 0x77, 0xb4);     // ScaleImage
const QColor kStretchedColor(0xd6, 0x27, 0x28);  // StretchDraw

}  // namespace

SweepChart::SweepChart(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void SweepChart::SetPoints(std::vector<SweepPoint> points) {
  points_ = std::move(points);
  std::sort(points_.begin(), points_.end(), [](const auto& a, const auto& b) { return a.size < b.size; });
  update();
}

void SweepChart::SetMarkedSize(int size) {
  marked_ = size;
  update();
}

void SweepChart::ShowPsnr(bool psnr) {
  psnr_ = psnr;
  update();
}

QRect SweepChart::PlotRect() const { return rect().adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin); }

int SweepChart::XOf(int size) const {
  const QRect plot = PlotRect();
  const double t =
      double(size - thumbnail::kMinThumbSize) / double(thumbnail::kMaxThumbSize - thumbnail::kMinThumbSize);
  return plot.left() + static_cast<int>(std::lround(t * plot.width()));
}

double SweepChart::Value(const SweepPoint& p, bool smooth) const {
  if (!psnr_) return smooth ? p.smoothSsim : p.stretchedSsim;
  return smooth ? p.smoothPsnr : p.stretchedPsnr;
}

// SSIM from a tenth below the lowest to 1; PSNR over the finite values, an infinite one drawn
// at the top.
void SweepChart::Range(double& low, double& high) const {
  low = std::numeric_limits<double>::infinity();
  high = -low;
  for (const SweepPoint& p : points_) {
    for (bool smooth : {true, false}) {
      const double v = Value(p, smooth);
      if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    }
  }
  if (!psnr_) {
    low = std::isfinite(low) ? std::floor(low * 10.0) / 10.0 : 0.0;
    high = 1.0;
  } else if (!std::isfinite(low)) {
    low = 0, high = 50;
  } else {
    low = std::floor(low / 5.0) * 5.0;
    high = std::max(low + 5.0, std::ceil(high / 5.0) * 5.0);
  }
  if (high <= low) high = low + 1;
}

std::optional<SweepPoint> SweepChart::PointNear(int x) const {
  std::optional<SweepPoint> nearest;
  int best = std::numeric_limits<int>::max();
  for (const SweepPoint& p : points_) {
    const int d = std::abs(XOf(p.size) - x);
    if (d < best) best = d, nearest = p;
  }
  return nearest;
}

void SweepChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect plot = PlotRect();
  painter.fillRect(plot, palette().base());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(QRectF(plot).adjusted(-1, -1, 0, 0));
  }

  double low = 0, high = 1;
  Range(low, high);
  const auto yOf = [&](double v) {
    if (!std::isfinite(v)) return double(plot.top());
    return plot.bottom() - (std::clamp(v, low, high) - low) / (high - low) * plot.height();
  };

  // Axes: sizes every 10 px below, the figure's range on the left.
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics = fontMetrics();
  for (int size = thumbnail::kMinThumbSize; size <= thumbnail::kMaxThumbSize; size += 10) {
    const int x = XOf(size);
    painter.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
    if (size % 50 == 0 || size == thumbnail::kMaxThumbSize) {
      const QString label = QString::number(size);
      painter.drawText(x - metrics.horizontalAdvance(label) / 2, plot.bottom() + 4 + metrics.ascent(), label);
    }
  }
  for (int i = 0; i <= 4; ++i) {
    const double v = low + (high - low) * i / 4.0;
    const int y = static_cast<int>(std::lround(yOf(v)));
    const QString label = psnr_ ? QString::number(v, 'f', 0) : QString::number(v, 'f', 2);
    painter.drawText(plot.left() - 4 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2, label);
    painter.setPen(palette().color(QPalette::Midlight));
    painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
    painter.setPen(palette().color(QPalette::WindowText));
  }
  painter.drawText(plot.left() + 4, plot.top() + metrics.ascent() + 2,
                   psnr_ ? QStringLiteral("PSNR (dB)") : QStringLiteral("SSIM"));

  // The size being viewed.
  if (marked_ >= thumbnail::kMinThumbSize && marked_ <= thumbnail::kMaxThumbSize) {
    QPen pen(palette().color(QPalette::Highlight), 2, Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(XOf(marked_), plot.top() + 1, XOf(marked_), plot.bottom() - 1);
  }

  for (bool smooth : {true, false}) {
    QPainterPath path;
    bool started = false;
    for (const SweepPoint& p : points_) {
      const QPointF at(XOf(p.size), yOf(Value(p, smooth)));
      if (started) {
        path.lineTo(at);
      } else {
        path.moveTo(at);
        started = true;
      }
    }
    const QColor color = smooth ? kSmoothColor : kStretchedColor;
    painter.setPen(QPen(color, 2));
    painter.drawPath(path);
    painter.setBrush(color);
    for (const SweepPoint& p : points_) painter.drawEllipse(QPointF(XOf(p.size), yOf(Value(p, smooth))), 2.5, 2.5);
    painter.setBrush(Qt::NoBrush);
  }
  if (hovered_) {
    for (const SweepPoint& p : points_) {
      if (p.size != *hovered_) continue;
      painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
      for (bool smooth : {true, false}) painter.drawEllipse(QPointF(XOf(p.size), yOf(Value(p, smooth))), 5, 5);
    }
  }
  // The legend.
  int x = plot.right() - 8;
  for (bool smooth : {false, true}) {
    const QString name = smooth ? QStringLiteral("ScaleImage") : QStringLiteral("StretchDraw");
    x -= metrics.horizontalAdvance(name);
    painter.setPen(smooth ? kSmoothColor : kStretchedColor);
    painter.drawText(x, plot.top() + metrics.ascent() + 2, name);
    x -= 16;
  }
}

void SweepChart::Hover(std::optional<SweepPoint> point) {
  hovered_ = point ? std::optional(point->size) : std::nullopt;
  update();
  if (hover_) hover_(point);
}

void SweepChart::mouseMoveEvent(QMouseEvent* event) { Hover(PointNear(event->position().toPoint().x())); }

void SweepChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (const std::optional<SweepPoint> point = PointNear(event->position().toPoint().x()); point && click_) {
    click_(point->size);
  }
}

void SweepChart::leaveEvent(QEvent*) { Hover(std::nullopt); }

void SweepChart::focusInEvent(QFocusEvent* event) {
  // The keyboard starts at the size shown, else at the first size computed.
  if (!hovered_ && !points_.empty()) {
    const auto marked =
        std::find_if(points_.begin(), points_.end(), [this](const auto& p) { return p.size == marked_; });
    Hover(marked != points_.end() ? *marked : points_.front());
  }
  QWidget::focusInEvent(event);
}

void SweepChart::keyPressEvent(QKeyEvent* event) {
  if (points_.empty()) return QWidget::keyPressEvent(event);
  // The point ringed, or the first one.
  auto at =
      std::find_if(points_.begin(), points_.end(), [this](const auto& p) { return hovered_ && p.size == *hovered_; });
  if (at == points_.end()) at = points_.begin();
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      if (at != points_.begin()) --at;
      break;
    case Qt::Key_Right:
    case Qt::Key_Up:
      if (std::next(at) != points_.end()) ++at;
      break;
    case Qt::Key_Home: at = points_.begin(); break;
    case Qt::Key_End: at = std::prev(points_.end()); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (click_) click_(at->size);
      return event->accept();
    default: return QWidget::keyPressEvent(event);
  }
  Hover(*at);
  event->accept();
}

}  // namespace velmora::app
