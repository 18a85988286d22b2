// The sweep pane's chart: both methods' SSIM (or PSNR) against the thumbnail size, the size
// being viewed marked, the point under the pointer ringed. Painted by the widget itself: the
// chart is two polylines on two axes, and Qt Charts would bring a library under the GPL alone
// (not the LGPL of the rest of Qt) and a package for that.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::app {

struct SweepPoint {
  int size = 0;
  double smoothSsim = 0, stretchedSsim = 0;
  double smoothPsnr = 0, stretchedPsnr = 0;  // +infinity for a thumbnail equal to its reference
  bool enlarges = false;
};

class SweepChart : public QWidget {
 public:
  explicit SweepChart(QWidget* parent);

  void SetPoints(std::vector<SweepPoint> points);
  const std::vector<SweepPoint>& Points() const { return points_; }
  // The size the comparison shows; 0 for none.
  void SetMarkedSize(int size);
  void ShowPsnr(bool psnr);
  bool ShowingPsnr() const { return psnr_; }

  // Told of the size nearest the pointer (none when it leaves) and of a click on a size.
  void OnHover(std::function<void(std::optional<SweepPoint>)> hover) { hover_ = std::move(hover); }
  void OnClick(std::function<void(int size)> click) { click_ = std::move(click); }

  // The computed size nearest to the widget's x, if any point is computed.
  std::optional<SweepPoint> PointNear(int x) const;
  // Where a size lies across the plot.
  int XOf(int size) const;

  // The size chosen by keyboard (the arrow keys step through the sizes computed, Enter opens
  // it); it is ringed and read out as the pointer's is.
  std::optional<int> CurrentSize() const { return hovered_; }

  QSize sizeHint() const override { return {520, 170}; }
  QSize minimumSizeHint() const override { return {260, 120}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  QRect PlotRect() const;
  // The plotted range of the figure shown, and a point's value in it.
  void Range(double& low, double& high) const;
  double Value(const SweepPoint& p, bool smooth) const;
  // Rings a point and reads it out (none: the pointer or the keyboard left the chart).
  void Hover(std::optional<SweepPoint> point);

  std::vector<SweepPoint> points_;
  int marked_ = 0;
  bool psnr_ = false;
  std::optional<int> hovered_;
  std::function<void(std::optional<SweepPoint>)> hover_;
  std::function<void(int)> click_;
};

}  // namespace velmora::app
