// Where two pictures differ: per pixel of their common area, the largest channel difference
// as a heat colour, with its legend, and the share of pixels that differ by more than a
// threshold the user sets; the pixels not above it are dimmed, on the map and on the legend.
// The caption names the two pictures: the two thumbnails, or one thumbnail and its reference.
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
  // The two pictures compared, as the flicker pane pairs them.
  enum class Sides { StretchDrawAndScaleImage, StretchDrawAndReference, ScaleImageAndReference };

  DifferencePane(SharedZoom* zoom, QWidget* parent);

  // The two thumbnails as read from their files; their references are dropped until given
  // again, and the pane compares the thumbnails.
  void SetThumbnails(const compare::RgbImage& stretched, const compare::RgbImage& smooth);
  // Each thumbnail's own reference, once worked out.
  void SetReferences(const compare::RgbImage& stretchedReference, const compare::RgbImage& smoothReference);
  // What the map compares; a side with a reference waits for it, showing the thumbnails meanwhile.
  void Compare(Sides sides);
  Sides Compared() const { return shown_; }
  void Clear();
  void SetThreshold(int threshold);
  int Threshold() const;

  const std::optional<compare::DifferenceMap>& Map() const { return map_; }
  // "12.3 %" (of the pixels, that differ by more than the threshold)
  QString ShareText() const;
  // "largest difference: 212 of 255"
  QString LargestText() const;
  // "StretchDraw ↔ ScaleImage", "ScaleImage ↔ reference": the two sides of the map.
  const QLabel* SidesLabel() const { return sides_; }
  PictureView* View() const { return view_; }
  QWidget* Header() const { return header_; }
  QSpinBox* ThresholdChoice() const { return threshold_; }
  const HeatLegend* Legend() const { return legend_; }

 private:
  void ShowMap();
  void ShowShare();
  void MapChosenSides();

  QWidget* header_;
  QLabel* sides_;
  QSpinBox* threshold_;
  QLabel* share_;
  QLabel* largest_;
  PictureView* view_;
  HeatLegend* legend_;
  compare::RgbImage stretched_, smooth_, stretchedReference_, smoothReference_;
  Sides chosen_ = Sides::StretchDrawAndScaleImage;  // as asked
  Sides shown_ = Sides::StretchDrawAndScaleImage;   // as mapped: the thumbnails until the reference comes
  std::optional<compare::DifferenceMap> map_;
};

// The share of a map's pixels above a threshold as the pane writes it, and with the count of
// pixels it is a share of, as its tool tip says it.
QString ShareText(const compare::DifferenceMap& map, int threshold);
QString ShareToolTip(const compare::DifferenceMap& map, int threshold);
// The two sides of a map as the pane's caption names them.
QString SidesText(DifferencePane::Sides sides);

}  // namespace velmora::app
