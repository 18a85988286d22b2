#include "window_placer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include "window_placement.h"

namespace velmora::app {
namespace {

constexpr int kFrameRetries = 40;
constexpr int kGripAllowance = 8;
constexpr int kFrameRetryMs = 50;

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
      case QEvent::Paint:
        if (placed_ && window_->isVisible()) {
          // Not inside the event: a resize in the middle of a paint or a move goes astray.
          if (!fitted_) QMetaObject::invokeMethod(this, &WindowPlacer::FitToFrame, Qt::QueuedConnection);
          if (event->type() != QEvent::Paint) Remember();
        }
        break;
      case QEvent::Hide:
        if (placed_) Remember();
        // The fit is for the first showing: shown again, the window keeps the frame it had.
        fitted_ = placed_;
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
  QMargins margins = FrameMargins(window_);
  if (margins == QMargins()) {
    margins = FrameMargins(mainWindow_.data());
    // The main window cannot be resized; many window managers give a resizable window a grip
    // along its bottom as well. Room for one is kept, in case the real frame is never read
    // back (Qt may read it before the window manager has put it up, and keep that).
    if (margins != QMargins()) margins.setBottom(margins.bottom() + kGripAllowance);
  }
  // The size the window asks for, before anything shrinks it to a screen.
  wanted_ = window_->size();
  const QRect frame = PlaceWindow(Request(screen, margins));
  target_ = frame;
  estimated_ = margins;
  SetFrame(frame, margins);
  placed_ = true;
}

PlacementRequest WindowPlacer::Request(const QScreen* screen, const QMargins& margins) {
  const QRect available = screen->availableGeometry();
  // A screen smaller than the panes need still shows the whole window.
  const QSize room = available.size().shrunkBy(margins);
  const QSize minimum = window_->minimumSizeHint().boundedTo(room);
  window_->setMinimumSize(minimum);

  PlacementRequest request;
  request.available = available;
  request.preferredFrame = Grown(wanted_, margins);
  request.minimumFrame = Grown(minimum, margins);
  if (mainWindow_ != nullptr) request.mainFrame = mainWindow_->frameGeometry();
  request.keepClear = KeepClear();
  const QVariant remembered = settings_->value(SettingsKey(screen));
  if (remembered.canConvert<QRect>() && remembered.toRect().isValid()) request.remembered = remembered.toRect();
  return request;
}

QRect WindowPlacer::KeepClear() const {
  if (button_ == nullptr) return {};
  return QRect(button_->mapToGlobal(QPoint(0, 0)), button_->size());
}

void WindowPlacer::SetFrame(const QRect& frame, const QMargins& margins) {
  // The geometry without the frame, which every platform takes the same way (a move of a
  // window not yet shown may place its frame or its inside there, depending on the platform).
  window_->setGeometry(QRect(frame.topLeft() + QPoint(margins.left(), margins.top()), frame.size().shrunkBy(margins)));
}

void WindowPlacer::FitToFrame() {
  if (fitted_) return;
  const QMargins real = FrameMargins(window_);
  if (real == QMargins() && estimated_ != QMargins()) {
    // Not framed yet, or Qt read the frame before the window manager put it up: ask again a
    // little later, a few times, as no event may say that it has changed.
    if (retries_ < kFrameRetries) {
      ++retries_;
      QTimer::singleShot(kFrameRetryMs, this, &WindowPlacer::FitToFrame);
    }
    return;
  }
  // While the window manager reparents the window, its frame and its inside may be read at
  // different moments; only a frame that holds the inside with a plausible border counts.
  constexpr int kMostBorder = 200;
  for (int side : {real.left(), real.top(), real.right(), real.bottom()}) {
    if (side < 0 || side > kMostBorder) return;
  }
  fitted_ = true;
  // Where the window manager has put the frame: a window manager may place a window its own
  // way, or frame it otherwise than the main window. A frame off the screen or over the main
  // window's button is placed once more, with the frame as it is.
  QScreen* screen = Screen();
  if (screen != nullptr) {
    const QRect frame = window_->frameGeometry();
    if (!screen->availableGeometry().contains(frame) || frame.intersects(KeepClear())) {
      target_ = PlaceWindow(Request(screen, real));
      SetFrame(target_, real);
      return;
    }
  }
  // A window manager may frame a resizable window more thickly than the fixed main window
  // (a grip along the bottom): the inside gives way so that the frame keeps its planned size.
  // Only the size: a move while the window manager is still framing the window may be taken
  // as the inside's place rather than the frame's.
  if (real != estimated_) window_->resize(target_.size().shrunkBy(real).expandedTo(window_->minimumSize()));
}

void WindowPlacer::Remember() { settings_->setValue(SettingsKey(window_->screen()), window_->frameGeometry()); }

}  // namespace velmora::app
