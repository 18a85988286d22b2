// The comparison window by keyboard: Tab and Shift+Tab through every control in reading
// order, and keys that act on the pictures whichever control has the focus: Ctrl++, Ctrl+-
// and Ctrl+0 always; +, -, 0, 1 and F (the flicker swap) wherever they would not be typed
// into the threshold box.
#pragma once

#include <QKeySequence>
#include <initializer_list>

class QWidget;

namespace velmora::app {

class FlickerPane;
class SharedZoom;

// controls: every control of window in reading order (top to bottom, left to right); each
// takes the focus by Tab and by a click. Focus passes from the last to the first again.
void SetUpCompareKeys(QWidget* window, std::initializer_list<QWidget*> controls, SharedZoom* zoom,
                      FlickerPane* flicker);

// The key that swaps the flicker pane's pictures (Tab moves the focus).
inline constexpr auto kFlickerSwapKey = Qt::Key_F;

}  // namespace velmora::app
