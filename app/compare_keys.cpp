#include "compare_keys.h"

#include <QShortcut>
#include <QWidget>
#include <functional>

#include "flicker_pane.h"
#include "shared_zoom.h"

namespace velmora::app {
namespace {

void OnKeys(QWidget* window, std::initializer_list<QKeySequence> keys, const std::function<void()>& action) {
  for (const QKeySequence& key : keys) {
    auto* shortcut = new QShortcut(key, window);  // owned by the window
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, action);
  }
}

}  // namespace

void SetUpCompareKeys(QWidget* window, std::initializer_list<QWidget*> controls, SharedZoom* zoom,
                      FlickerPane* flicker) {
  QWidget* previous = nullptr;
  for (QWidget* control : controls) {
    control->setFocusPolicy(Qt::StrongFocus);
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }

  // With a modifier no control types them, so these reach the zoom from any control.
  OnKeys(window, {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [zoom] { zoom->ZoomIn(); });
  OnKeys(window, {QKeySequence::ZoomOut}, [zoom] { zoom->ZoomOut(); });
  OnKeys(window, {QKeySequence(Qt::CTRL | Qt::Key_0)}, [zoom] { zoom->Fit(); });
  // Plain keys: a control that takes typing (the threshold box) asks for them first, through
  // Qt's shortcut override, and keeps them; every other control passes them on to here.
  OnKeys(window, {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, [zoom] { zoom->ZoomIn(); });
  OnKeys(window, {QKeySequence(Qt::Key_Minus)}, [zoom] { zoom->ZoomOut(); });
  OnKeys(window, {QKeySequence(Qt::Key_0)}, [zoom] { zoom->Fit(); });
  OnKeys(window, {QKeySequence(Qt::Key_1)}, [zoom] { zoom->SetZoom(1); });
  OnKeys(window, {QKeySequence(kFlickerSwapKey)}, [flicker] { flicker->Toggle(); });
}

}  // namespace velmora::app
