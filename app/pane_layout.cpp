/*
 * Builds the header-above-view arrangement in two nested vertical layouts. Each overload starts
 * the header's layout with its first row, adds a second row where one is passed separately, and
 * leaves the closing stretch and the pane's own layout to one shared last step.
 */
#include "pane_layout.h"

#include <QVBoxLayout>
#include <QWidget>

#include "focus_frame.h"

namespace velmora::app {
namespace {

constexpr int kSpacing = 3;

// The header's layout with its first row; the caller adds the second and ends it with Finish.
QVBoxLayout* StartHeader(QWidget* header, QLayout* firstRow) {
  // The header, like the pane later, must arrive without a layout, because Qt does not replace one
  // that is already set.
  auto* layout = new QVBoxLayout(header);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kSpacing);
  layout->addLayout(firstRow);
  return layout;
}

void Finish(QVBoxLayout* headerLayout, QWidget* pane, QWidget* header, QWidget* view) {
  headerLayout->addStretch(1);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kSpacing);
  layout->addWidget(header);
  // Only the framed view has a stretch factor, so it takes the height that the header leaves.
  layout->addWidget(new FocusFrame(view, pane), 1);
}

}  // namespace

void LayOutPane(QWidget* pane, QWidget* header, QLayout* firstRow, QWidget* secondRow, QWidget* view) {
  QVBoxLayout* headerLayout = StartHeader(header, firstRow);
  headerLayout->addWidget(secondRow);
  Finish(headerLayout, pane, header, view);
}

void LayOutPane(QWidget* pane, QWidget* header, QLayout* firstRow, QLayout* secondRow, QWidget* view) {
  QVBoxLayout* headerLayout = StartHeader(header, firstRow);
  headerLayout->addLayout(secondRow);
  Finish(headerLayout, pane, header, view);
}

void LayOutPane(QWidget* pane, QWidget* header, QLayout* rows, QWidget* view) {
  Finish(StartHeader(header, rows), pane, header, view);
}

}  // namespace velmora::app
