// While work started from a window runs off the interface thread: the controls that would
// start it again are disabled and the pointer over the window shows busy. Both come back
// when the guard goes, on every path, and so does the keyboard focus.
#pragma once

#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

namespace velmora::app {

class BusyGuard {
 public:
  BusyGuard(QWidget* window, std::initializer_list<QWidget*> controls);
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  struct Control {
    QPointer<QWidget> widget;
    bool wasEnabled;
  };
  QPointer<QWidget> window_;
  // Disabling the control that has the keyboard focus moves the focus away; it comes back.
  QPointer<QWidget> focusBefore_;
  bool hadCursor_;
  QCursor cursorBefore_;
  std::vector<Control> controls_;
};

}  // namespace velmora::app
