// The key to the difference pane's colours: the heat ramp from a difference of 0 to 255,
// with a few values written under it and a mark at the threshold; the colours not above the
// threshold are dimmed, as on the map.
#pragma once

#include <QWidget>

namespace velmora::app {

class HeatLegend : public QWidget {
 public:
  explicit HeatLegend(QWidget* parent);

  // The threshold the share is counted above, marked on the ramp.
  void SetThreshold(int threshold);
  int Threshold() const { return threshold_; }
  // The x (in the widget) where a difference's colour stands on the ramp.
  int PositionOf(int difference) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect RampRect() const;

  int threshold_ = 0;
};

}  // namespace velmora::app
