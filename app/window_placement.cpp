#include "window_placement.h"

#include <algorithm>
#include <array>

namespace velmora::app {
namespace {

// Room between the two windows' frames, so that their edges do not merge.
constexpr int kGap = 4;

// Moves rect inside area as far as it fits; the top-left corner wins when it is larger.
QRect MovedInside(QRect rect, const QRect& area) {
  if (rect.right() > area.right()) rect.moveRight(area.right());
  if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
  if (rect.left() < area.left()) rect.moveLeft(area.left());
  if (rect.top() < area.top()) rect.moveTop(area.top());
  return rect;
}

enum class Where { Right, Left, Below, Above };

struct Side {
  Where where;
  QRect room;  // the part of the screen on that side
};

// The rooms on each side of the rectangle clear, in the order they are tried.
std::array<Side, 4> SidesOf(const QRect& clear, const QRect& available) {
  return {Side{Where::Right, QRect(QPoint(clear.right() + 1 + kGap, available.top()), available.bottomRight())},
          Side{Where::Left, QRect(available.topLeft(), QPoint(clear.left() - 1 - kGap, available.bottom()))},
          Side{Where::Below, QRect(QPoint(available.left(), clear.bottom() + 1 + kGap), available.bottomRight())},
          Side{Where::Above, QRect(available.topLeft(), QPoint(available.right(), clear.top() - 1 - kGap))}};
}

bool Holds(const QRect& room, QSize size) {
  return room.isValid() && room.width() >= size.width() && room.height() >= size.height();
}

// The window of the given size next to clear on one side: its near edge against the gap,
// level with clear's top (or left), then moved inside the room.
QRect PlaceIn(const Side& side, const QRect& clear, QSize size) {
  QRect rect(QPoint(0, 0), size);
  switch (side.where) {
    case Where::Right: rect.moveTopLeft(QPoint(side.room.left(), clear.top())); break;
    case Where::Left: rect.moveTopRight(QPoint(side.room.right(), clear.top())); break;
    case Where::Below: rect.moveTopLeft(QPoint(clear.left(), side.room.top())); break;
    case Where::Above: rect.moveBottomLeft(QPoint(clear.left(), side.room.bottom())); break;
  }
  return MovedInside(rect, side.room);
}

// The first side that takes size whole; else the side where the window, shrunk to the room
// but no smaller than minimum, is largest.
std::optional<QRect> PlaceBeside(const QRect& clear, const QRect& available, QSize size, QSize minimum) {
  const std::array<Side, 4> sides = SidesOf(clear, available);
  for (const Side& side : sides) {
    if (Holds(side.room, size)) return PlaceIn(side, clear, size);
  }
  std::optional<QRect> best;
  for (const Side& side : sides) {
    if (!Holds(side.room, minimum)) continue;
    const QSize shrunk = size.boundedTo(side.room.size());
    if (!best || qint64(shrunk.width()) * shrunk.height() > qint64(best->width()) * best->height()) {
      best = PlaceIn(side, clear, shrunk);
    }
  }
  return best;
}

}  // namespace

QRect PlaceWindow(const PlacementRequest& request) {
  const QRect& available = request.available;
  // A minimum larger than the screen gives way to the screen.
  const QSize minimum = request.minimumFrame.boundedTo(available.size());
  const QSize wanted = request.remembered ? request.remembered->size() : request.preferredFrame;
  const QSize size = wanted.expandedTo(minimum).boundedTo(available.size());

  if (request.remembered) {
    const QRect again = MovedInside(QRect(request.remembered->topLeft(), size), available);
    if (!again.intersects(request.keepClear)) return again;
  }
  if (auto beside = PlaceBeside(request.mainFrame, available, size, minimum)) return *beside;
  // No room beside the main window: over it, but clear of its button.
  if (auto clearOfButton = PlaceBeside(request.keepClear, available, size, minimum)) return *clearOfButton;
  return QRect(available.topLeft(), size);
}

}  // namespace velmora::app
