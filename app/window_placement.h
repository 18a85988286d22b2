// Where the comparison window opens: on the main window's screen, within the part of it that
// panels leave free, beside the main window where there is room and never over its button,
// at least as large as its panes need, and where the user last left it on that screen.
#pragma once

#include <QRect>
#include <QSize>
#include <optional>

namespace velmora::app {

struct PlacementRequest {
  QRect available;                  // the screen's available geometry (panels excluded)
  QRect mainFrame;                  // the main window, title bar and frame included
  QRect keepClear;                  // what the new window must not cover: the main window's button
  QSize preferredFrame;             // the size asked for, frame included
  QSize minimumFrame;               // the smallest size at which the window is usable
  std::optional<QRect> remembered;  // where it was last left, frame included
};

// The frame rectangle the window gets. It lies within the available geometry whenever the
// minimum fits there; a remembered place is kept (moved back onto the screen when it hangs
// off), unless it would cover the button. Otherwise the first side of the main window that
// takes the window whole (right, left, below, above), else the side with the most room for
// it, shrunk no smaller than its minimum; on a screen too small for that, anywhere clear of
// the button.
QRect PlaceWindow(const PlacementRequest& request);

}  // namespace velmora::app
