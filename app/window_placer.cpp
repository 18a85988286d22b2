#include "window_placer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "window_placement.h"

namespace velmora::app {
namespace {

// The frame the window manager puts around a window: taken from a window it has framed.
QMargins FrameMargins(const QWidget* window) {
  if (window == nullptr) return {};
  const QRect frame = window->frameGeometry(), client = window->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

QSize Grown(QSize size, const QMargins& margins) {
  return {size.width() + margins.left() + margins.right(), size.height() + margins.top() + margins.bottom()};
}

}  // namespace

WindowPlacer::WindowPlacer(QWidget* window, QWidget* mainWindow, QWidget* button)
    : QObject(window),
      window_(window),
      mainWindow_(mainWindow),
      button_(button),
      settings_(
          std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("velmora"), QStringLiteral("velmora"))) {
  window_->installEventFilter(this);
}

// Out of line: QSettings is complete here. Its destructor writes what is left to write.
WindowPlacer::~WindowPlacer() = default;

QString WindowPlacer::SettingsKey(const QScreen* screen) {
  QString name = screen != nullptr ? screen->name() : QString();
  name.replace(u'/', u'_').replace(u'\\', u'_');  // a slash would open a settings group
  return QStringLiteral("compareWindow/frame-") + name;
}

QScreen* WindowPlacer::Screen() const {
  if (mainWindow_ != nullptr && mainWindow_->screen() != nullptr) return mainWindow_->screen();
  return window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      // Sent before the window is mapped: it appears where it belongs, without a jump.
      case QEvent::Show:
        if (!placed_) Place();
        break;
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Hide:
        if (placed_ && window_->isVisible()) Remember();
        break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void WindowPlacer::Place() {
  QScreen* screen = Screen();
  if (screen == nullptr) return;
  // Until the window has been shown its own frame is unknown: the main window's, drawn by
  // the same window manager, stands in for it.
  const QMargins margins =
      FrameMargins(window_) != QMargins() ? FrameMargins(window_) : FrameMargins(mainWindow_.data());
  const QRect available = screen->availableGeometry();

  // A screen smaller than the panes need still shows the whole window.
  const QSize room = available.size().shrunkBy(margins);
  const QSize minimum = window_->minimumSizeHint().boundedTo(room);
  window_->setMinimumSize(minimum);

  PlacementRequest request;
  request.available = available;
  request.preferredFrame = Grown(window_->size(), margins);
  request.minimumFrame = Grown(minimum, margins);
  if (mainWindow_ != nullptr) request.mainFrame = mainWindow_->frameGeometry();
  if (button_ != nullptr) request.keepClear = QRect(button_->mapToGlobal(QPoint(0, 0)), button_->size());
  const QVariant remembered = settings_->value(SettingsKey(screen));
  if (remembered.canConvert<QRect>() && remembered.toRect().isValid()) request.remembered = remembered.toRect();

  const QRect frame = PlaceWindow(request);
  window_->resize(frame.size().shrunkBy(margins));
  window_->move(frame.topLeft());  // a window's position is that of its frame
  placed_ = true;
}

void WindowPlacer::Remember() { settings_->setValue(SettingsKey(window_->screen()), window_->frameGeometry()); }

}  // namespace velmora::app
