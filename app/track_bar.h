// The size slider: a click on its channel moves it by a page whatever the style prefers,
// and while the thumb is dragged a tip above the thumb shows the value.
#pragma once

#include <QSlider>

class QLabel;

namespace velmora::app {

class TTrackBar : public QSlider {
 public:
  explicit TTrackBar(QWidget* parent = nullptr);

  // The thumb's rectangle in the slider's coordinates.
  QRect ThumbRect() const;
  // The tip shown while the thumb is dragged (hidden otherwise).
  const QLabel* PositionToolTip() const { return positionTip_; }

 private:
  void ShowPositionToolTip(int value);

  QLabel* positionTip_;
};

}  // namespace velmora::app
