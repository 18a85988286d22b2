/*
 * Puts a private proxy style on a slider to settle its channel clicks, and drives a tip label from
 * the slider's own press, move and release signals. Each press or move refreshes the label's text,
 * size and place.
 */
#include "track_bar.h"

#include <QApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

namespace velmora::app {
namespace {

// Some styles jump to the clicked spot on a left click; the slider moves by a page instead,
// and no button jumps.
class PageOnChannelClickStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_Slider_PageSetButtons) return Qt::LeftButton;
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::NoButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

TTrackBar::TTrackBar(QWidget* parent) : QSlider(parent), positionTip_(new QLabel(this, Qt::ToolTip)) {
  // Built from the style's name, because a proxy takes ownership of a style object handed to it,
  // and the application's own must stay the application's.
  auto* style = new PageOnChannelClickStyle(QApplication::style()->name());
  // setStyle takes no ownership; the parent frees the style with the slider.
  style->setParent(this);
  setStyle(style);

  positionTip_->setPalette(QToolTip::palette());
  positionTip_->setFont(QToolTip::font());
  positionTip_->setFrameShape(QFrame::Box);
  positionTip_->setMargin(2);
  positionTip_->setAutoFillBackground(true);
  positionTip_->setForegroundRole(QPalette::ToolTipText);
  positionTip_->setBackgroundRole(QPalette::ToolTipBase);

  connect(this, &QSlider::sliderPressed, this, [this] { ShowPositionToolTip(sliderPosition()); });
  connect(this, &QSlider::sliderMoved, this, &TTrackBar::ShowPositionToolTip);
  connect(this, &QSlider::sliderReleased, positionTip_, &QWidget::hide);
}

QRect TTrackBar::ThumbRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void TTrackBar::ShowPositionToolTip(int value) {
  positionTip_->setText(QString::number(value));
  // Sized before the move, which uses the new width and height: above a thumb top centre at (500,
  // 300), a 30 by 18 tip goes to (485, 280).
  positionTip_->adjustSize();
  const QRect thumb = ThumbRect();
  // The tip is a window of its own, so it is moved in screen coordinates.
  const QPoint topCentre = mapToGlobal(QPoint(thumb.center().x(), thumb.top()));
  positionTip_->move(topCentre.x() - positionTip_->width() / 2, topCentre.y() - positionTip_->height() - 2);
  positionTip_->show();
}

}  // namespace velmora::app
