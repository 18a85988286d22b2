// The arrangement the comparison panes share: a header of two rows, packed to the top, above
// the picture view, which takes the rest of the pane inside a ring that shows its focus.
#pragma once

class QLayout;
class QWidget;

namespace velmora::app {

// Gives header and pane their layouts: firstRow, then secondRow, in header; header, then view,
// in pane.
void LayOutPane(QWidget* pane, QWidget* header, QLayout* firstRow, QWidget* secondRow, QWidget* view);
void LayOutPane(QWidget* pane, QWidget* header, QLayout* firstRow, QLayout* secondRow, QWidget* view);
// Gives header its rows as they are, and the pane header, then view.
void LayOutPane(QWidget* pane, QWidget* header, QLayout* rows, QWidget* view);

}  // namespace velmora::app
