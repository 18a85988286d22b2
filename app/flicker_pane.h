// Two pictures in one place, swapped while Space is held or at each F, with a large label
// saying which one is on screen. Both are drawn from the same corner at the same zoom, so
// swapping never moves the picture: only what differs changes.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>

class QComboBox;
class QLabel;

namespace velmora::app {

class PictureView;
class SharedZoom;

class FlickerPane : public QWidget {
 public:
  // The pairs the pane can swap between, in the order of its list.
  enum class Pair { StretchDrawAndScaleImage, StretchDrawAndReference, ScaleImageAndReference };

  FlickerPane(SharedZoom* zoom, QWidget* parent);

  void SetThumbnails(const QImage& stretched, const QImage& smooth);
  // Each thumbnail's own reference (onto white for StretchDraw, over black for ScaleImage);
  // null images while they are being worked out. Pairs with the reference need them.
  void SetReferences(const QImage& stretchedReference, const QImage& smoothReference);
  void SetPair(Pair pair);
  Pair CurrentPair() const;

  // Space held (true) or let go: the other picture of the pair while held.
  void Hold(bool held);
  // F: the other picture becomes the one shown at rest.
  void Toggle();

  // The name of the picture on screen, as the large label shows it.
  QString ShownName() const;
  const QLabel* ShownLabel() const { return shown_; }
  PictureView* View() const { return view_; }
  QWidget* Header() const { return header_; }
  QComboBox* PairChoice() const { return pair_; }

 private:
  struct Side {
    QString name;
    QImage picture;
  };
  std::array<Side, 2> Sides() const;
  void ShowCurrent();

  QWidget* header_;
  QComboBox* pair_;
  QLabel* shown_;
  PictureView* view_;
  QImage stretched_, smooth_, stretchedReference_, smoothReference_;
  bool swapped_ = false;  // F: the second picture at rest
  bool held_ = false;     // Space: the other one while held
};

}  // namespace velmora::app
