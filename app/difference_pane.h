// Where the two thumbnails differ: per pixel of their common area, the largest channel
// difference as a heat colour, with its legend, and the share of pixels that differ by more
// than a threshold the user sets; the pixels not above it are dimmed, on the map and on the
// legend.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include "compare/difference_map.h"
#include "compare/rgb_image.h"

class QLabel;
class QSpinBox;

namespace velmora::app {

class HeatLegend;
class PictureView;
class SharedZoom;

class DifferencePane : public QWidget {
 public:
  DifferencePane(SharedZoom* zoom, QWidget* parent);

  // The two thumbnails as read from their files; the map covers their common area.
  void SetThumbnails(const compare::RgbImage& stretched, const compare::RgbImage& smooth);
  void Clear();
  void SetThreshold(int threshold);
  int Threshold() const;

  const std::optional<compare::DifferenceMap>& Map() const { return map_; }
  // "12.3 % of 30000 pixels" (that differ by more than the threshold)
  QString ShareText() const;
  // "largest 212"
  QString LargestText() const;
  PictureView* View() const { return view_; }
  QWidget* Header() const { return header_; }
  QSpinBox* ThresholdChoice() const { return threshold_; }
  const HeatLegend* Legend() const { return legend_; }

 private:
  void ShowMap();
  void ShowShare();

  QWidget* header_;
  QSpinBox* threshold_;
  QLabel* share_;
  QLabel* largest_;
  PictureView* view_;
  HeatLegend* legend_;
  std::optional<compare::DifferenceMap> map_;
};

// The share of a map's pixels above a threshold as the pane writes it.
QString ShareText(const compare::DifferenceMap& map, int threshold);

}  // namespace velmora::app
