#include "busy_guard.h"

namespace velmora::app {

BusyGuard::BusyGuard(QWidget* window, std::initializer_list<QWidget*> controls)
    : window_(window),
      focusBefore_(window->focusWidget()),
      hadCursor_(window->testAttribute(Qt::WA_SetCursor)),
      cursorBefore_(window->cursor()) {
  for (QWidget* control : controls) {
    controls_.push_back({control, control->isEnabled()});
    // A disabled control drops the clicks and keys that reach it meanwhile, so nothing
    // done while the work runs is carried out once it has finished.
    control->setEnabled(false);
  }
  // Busy, not waiting: the window still repaints and can be moved.
  window->setCursor(Qt::BusyCursor);
}

BusyGuard::~BusyGuard() {
  for (const Control& control : controls_) {
    if (control.widget) control.widget->setEnabled(control.wasEnabled);
  }
  if (!window_) return;
  if (focusBefore_ && focusBefore_->isEnabled() && window_->focusWidget() != focusBefore_) focusBefore_->setFocus();
  if (hadCursor_) {
    window_->setCursor(cursorBefore_);
  } else {
    window_->unsetCursor();
  }
}

}  // namespace velmora::app
