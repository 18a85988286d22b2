// The sweep pane's chart: both methods' SSIM (or PSNR) against the thumbnail size, on named
// axes ticked at round numbers, with a legend above the plot, the size of the files marked
// ("files") and the size shown when it is another ("shown"), the point under the pointer
// ringed. Painted by the widget itself: the
// chart is two polylines on two axes, and Qt Charts would bring a library under the GPL alone
// (not the LGPL of the rest of Qt) and a package for that.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "compare/method_facts.h"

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
  // The size of the thumbnail files, and the size the panes show (the files' or one clicked);
  // 0 for none.
  void SetFilesSize(int size);
  void SetShownSize(int size);
  int FilesSize() const { return files_; }
  int ShownSize() const { return shown_; }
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

  // The value axis' ticks as the chart draws them now.
  std::vector<double> ValueTicks() const;

  QSize sizeHint() const override { return {520, 170}; }
  QSize minimumSizeHint() const override { return {260, 120}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  QRect PlotRect() const;
  // The plotted range of the figure shown, from tick to tick, and a point's value in it.
  struct Axis {
    double low = 0, high = 1;
    std::vector<double> ticks;
    int decimals = 0;
  };
  Axis ValueAxis() const;
  double Value(const SweepPoint& p, bool smooth) const;
  // Rings a point and reads it out (none: the pointer or the keyboard left the chart).
  void Hover(std::optional<SweepPoint> point);

  std::vector<SweepPoint> points_;
  int files_ = 0, shown_ = 0;
  bool psnr_ = false;
  std::optional<int> hovered_;
  std::function<void(std::optional<SweepPoint>)> hover_;
  std::function<void(int)> click_;
};

// A method's colour for a chart drawn on this palette's base: the one every view of the
// methods uses, light or dark as the background needs.
QColor MethodColour(compare::Method method, const QPalette& palette);

}  // namespace velmora::app
