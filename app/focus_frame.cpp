/*
 * Wraps a view in a margin and paints a ring there while the view has the focus. The frame keeps
 * no focus state of its own: it watches the view's focus events only to schedule a repaint, and
 * paintEvent then asks the view itself.
 */
#include "focus_frame.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora::app {

FocusFrame::FocusFrame(QWidget* view, QWidget* parent) : QWidget(parent), view_(view) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kWidth, kWidth, kWidth, kWidth);
  layout->setSpacing(0);
  layout->addWidget(view);
  // The view's own size policy holds for the frame around it.
  setSizePolicy(view->sizePolicy());
  view->installEventFilter(this);
}

bool FocusFrame::Showing() const { return view_->hasFocus(); }

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  // The base class returns false, so the view still gets its focus events.
  return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent*) {
  if (!Showing()) return;
  QPainter painter(this);
  const QColor ring = palette().color(QPalette::Highlight);
  const QRect all = rect();
  // Four bands, so that nothing is drawn where the view lies.
  painter.fillRect(QRect(all.left(), all.top(), all.width(), kWidth), ring);
  // QRect's bottom() is the last row inside: at height 100 it is 99, and the band covers rows 98
  // and 99.
  painter.fillRect(QRect(all.left(), all.bottom() - kWidth + 1, all.width(), kWidth), ring);
  painter.fillRect(QRect(all.left(), all.top(), kWidth, all.height()), ring);
  painter.fillRect(QRect(all.right() - kWidth + 1, all.top(), kWidth, all.height()), ring);
}

}  // namespace velmora::app
