// A ring around a picture pane's view that shows when the view has the keyboard. Drawn
// around the view, not over it: every device pixel of the picture stays the picture's.
#pragma once

#include <QWidget>

namespace velmora::app {

class FocusFrame : public QWidget {
 public:
  // Takes view as its child, with room for the ring around it.
  FocusFrame(QWidget* view, QWidget* parent);

  // The ring's width, in logical pixels.
  static constexpr int kWidth = 2;

  bool Showing() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* view_;
};

}  // namespace velmora::app
