// Places the comparison window when it first opens (PlaceWindow) and remembers where the user
// leaves it, per screen, in the program's settings, so that the next run opens it there.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>

#include "window_placement.h"

class QScreen;
class QSettings;
class QWidget;

namespace velmora::app {

class WindowPlacer : public QObject {
 public:
  // window: the comparison window, which owns the placer. mainWindow and its button are
  // what the window opens beside and keeps clear of. The window's size when it is first
  // shown is the size it gets where the screen has room for it.
  WindowPlacer(QWidget* window, QWidget* mainWindow, QWidget* button);
  ~WindowPlacer() override;

  // The settings key of the place kept for a screen.
  static QString SettingsKey(const QScreen* screen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sets the window's minimum size and its place before it is first shown.
  void Place();
  void Remember();
  // What PlaceWindow is asked, for a frame of the given margins; sets the window's minimum
  // size within the screen.
  PlacementRequest Request(const QScreen* screen, const QMargins& margins);
  // The main window's button, on the screen.
  QRect KeepClear() const;
  // Once the window is framed: placed again if the window manager left its frame off the
  // screen or over the button, else given the planned frame if its own frame is not the one
  // estimated from the main window.
  void FitToFrame();
  void SetFrame(const QRect& frame, const QMargins& margins);
  QScreen* Screen() const;

  QWidget* window_;
  QPointer<QWidget> mainWindow_;
  QPointer<QWidget> button_;
  bool placed_ = false;
  bool fitted_ = false;
  int retries_ = 0;     // of FitToFrame, while the frame is not known
  QRect target_;        // the frame planned
  QSize wanted_;        // the window's size before it was placed
  QMargins estimated_;  // the frame's margins it was planned with
  std::unique_ptr<QSettings> settings_;
};

}  // namespace velmora::app
