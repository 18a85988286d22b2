#include "sweep_chart.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "chart_ticks.h"
#include "compare_texts.h"
#include "thumbnail/thumb_size.h"

namespace velmora::app {
namespace {

constexpr int kRightMargin = 10;
constexpr int kTickLength = 3;
constexpr int kLegendSample = 18;  // the length of a legend's line
// The value axis gets at most this many steps: about one a line of text in the chart's height.
constexpr int kMostValueSteps = 5;
// Sizes are labelled every 50 px, round numbers a reader counts in.
constexpr int kSizeLabelStep = 50;

QString AxisName(bool psnr) { return QString::fromUtf8(psnr ? text::kPsnrAxis : text::kSsimAxis); }

}  // namespace

QColor MethodColour(compare::Method method, const QPalette& palette) {
  const compare::MethodFacts& facts = compare::FactsOf(method);
  const bool dark = palette.color(QPalette::Base).lightness() < 128;
  return QColor(QString::fromLatin1(dark ? facts.colourOnDark : facts.colourOnLight));
}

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

void SweepChart::SetFilesSize(int size) {
  files_ = size;
  update();
}

void SweepChart::SetShownSize(int size) {
  shown_ = size;
  update();
}

void SweepChart::ShowPsnr(bool psnr) {
  psnr_ = psnr;
  update();
}

// Room on the left for the value axis' name (turned upright) and its widest label, above for
// the labels of the marked sizes, below for the size labels, the size axis' name and the legend.
QRect SweepChart::PlotRect() const {
  const QFontMetrics metrics = fontMetrics();
  const int left = metrics.height() + 4 + metrics.horizontalAdvance(QStringLiteral("0.00")) + 6;
  const int top = metrics.height() + 2;
  const int bottom = kTickLength + 1 + 2 * metrics.height() + 2;
  return rect().adjusted(left, top, -kRightMargin, -bottom);
}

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

// SSIM up to 1 from a round value at or below the lowest; PSNR over the finite values (an
// infinite one is drawn at the top), both between round ticks.
SweepChart::Axis SweepChart::ValueAxis() const {
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (const SweepPoint& p : points_) {
    for (bool smooth : {true, false}) {
      const double v = Value(p, smooth);
      if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    }
  }
  if (!psnr_) {
    low = std::isfinite(low) ? std::min(low, 0.99) : 0.0;
    high = 1.0;
  } else if (!std::isfinite(low)) {
    low = 0, high = 50;
  }
  const ChartTicks ticks = RoundTicks(low, high, kMostValueSteps);
  return {ticks.low, ticks.high, ticks.values, ticks.decimals};
}

std::vector<double> SweepChart::ValueTicks() const { return ValueAxis().ticks; }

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
  const QFontMetrics metrics = fontMetrics();
  const QColor textColour = palette().color(QPalette::WindowText);
  painter.fillRect(plot, palette().base());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(QRectF(plot).adjusted(-1, -1, 0, 0));
  }

  const Axis axis = ValueAxis();
  const auto yOf = [&](double v) {
    if (!std::isfinite(v)) return double(plot.top());
    return plot.bottom() - (std::clamp(v, axis.low, axis.high) - axis.low) / (axis.high - axis.low) * plot.height();
  };

  // The size axis: a tick every 10 px, labelled at the round fifties; its name under them.
  painter.setPen(textColour);
  const int labelBaseline = plot.bottom() + kTickLength + 1 + metrics.ascent();
  for (int size = thumbnail::kMinThumbSize; size <= thumbnail::kMaxThumbSize; size += 10) {
    const int x = XOf(size);
    painter.drawLine(x, plot.bottom(), x, plot.bottom() + kTickLength);
    if (size % kSizeLabelStep == 0) {
      const QString label = QString::number(size);
      painter.drawText(x - metrics.horizontalAdvance(label) / 2, labelBaseline, label);
    }
  }
  const int nameBaseline = labelBaseline + metrics.height();
  painter.drawText(plot.left(), nameBaseline, QString::fromUtf8(text::kSizeAxis));

  // The value axis: its round ticks as grid lines, its name upright along the left edge.
  for (const double v : axis.ticks) {
    const int y = static_cast<int>(std::lround(yOf(v)));
    const QString label = QString::number(v, 'f', axis.decimals);
    painter.setPen(textColour);
    painter.drawText(plot.left() - 4 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2 - 1, label);
    painter.setPen(palette().color(QPalette::Midlight));
    if (y > plot.top() && y < plot.bottom()) painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
  }
  painter.save();
  painter.setPen(textColour);
  painter.translate(metrics.ascent(), plot.center().y() + metrics.horizontalAdvance(AxisName(psnr_)) / 2);
  painter.rotate(-90);
  painter.drawText(0, 0, AxisName(psnr_));
  painter.restore();

  // The legend, under the plot at the right, where no line runs.
  int legendX = plot.right();
  for (auto m = compare::kMethods.rbegin(); m != compare::kMethods.rend(); ++m) {
    const QString name = QString::fromUtf8(m->name);
    legendX -= metrics.horizontalAdvance(name);
    painter.setPen(textColour);
    painter.drawText(legendX, nameBaseline, name);
    legendX -= 4 + kLegendSample;
    painter.setPen(QPen(MethodColour(m->method, palette()), 2));
    const int lineY = nameBaseline - metrics.ascent() / 2 + 1;
    painter.drawLine(legendX, lineY, legendX + kLegendSample, lineY);
    legendX -= 14;
  }

  // The files' size (dashed) and the size shown, when another, each labelled above the plot.
  const auto mark = [&](int size, Qt::PenStyle style, const char* label, int labelShift) {
    if (size < thumbnail::kMinThumbSize || size > thumbnail::kMaxThumbSize) return;
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2, style));
    painter.drawLine(XOf(size), plot.top() + 1, XOf(size), plot.bottom() - 1);
    const QString text = QString::fromUtf8(label);
    const int width = metrics.horizontalAdvance(text);
    // Within the plot's width, clear of the value axis' labels on its left.
    const int x =
        std::clamp(XOf(size) - width / 2 + labelShift, plot.left(), std::max(plot.left(), this->width() - width));
    painter.setPen(textColour);
    painter.drawText(x, plot.top() - 3 - metrics.descent(), text);
  };
  mark(files_, Qt::DashLine, text::kFilesMark, 0);
  if (shown_ != files_ && shown_ != 0) {
    // Labels of sizes close together go to either side, so that neither covers the other.
    const int apart = XOf(shown_) - XOf(files_);
    const int room = metrics.horizontalAdvance(QString::fromUtf8(text::kFilesMark) + QStringLiteral("  ") +
                                               QString::fromUtf8(text::kShownMark));
    const int shift = files_ != 0 && std::abs(apart) < room ? (apart >= 0 ? 1 : -1) * (room - std::abs(apart)) : 0;
    mark(shown_, Qt::SolidLine, text::kShownMark, shift);
  }

  for (const compare::MethodFacts& m : compare::kMethods) {
    const bool smooth = m.method == compare::Method::ScaleImage;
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
    const QColor color = MethodColour(m.method, palette());
    painter.setPen(QPen(color, 2));
    painter.drawPath(path);
    painter.setBrush(color);
    for (const SweepPoint& p : points_) painter.drawEllipse(QPointF(XOf(p.size), yOf(Value(p, smooth))), 2.5, 2.5);
    painter.setBrush(Qt::NoBrush);
  }
  if (hovered_) {
    for (const SweepPoint& p : points_) {
      if (p.size != *hovered_) continue;
      painter.setPen(QPen(textColour, 1));
      for (bool smooth : {true, false}) painter.drawEllipse(QPointF(XOf(p.size), yOf(Value(p, smooth))), 5, 5);
    }
  }
}

void SweepChart::changeEvent(QEvent* event) {
  // The methods' colours follow a light or dark palette.
  if (event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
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
        std::find_if(points_.begin(), points_.end(), [this](const auto& p) { return p.size == shown_; });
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
