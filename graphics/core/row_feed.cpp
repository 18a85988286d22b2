/*
 * Checks a row first, then passes it to the consumers in the order they were added, so a row of
 * the wrong size or out of order reaches none of them.
 */
#include "graphics/core/row_feed.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::graphics {

void RowFeed::Add(RowConsumer& consumer) { consumers_.push_back(&consumer); }

bool RowFeed::Wants(int y) const {
  return std::any_of(consumers_.begin(), consumers_.end(), [y](const RowConsumer* c) { return c->Wants(y); });
}

int RowFeed::LastWantedRow() const {
  int last = -1;
  for (const RowConsumer* c : consumers_) last = std::max(last, c->LastWantedRow());
  return last;
}

void RowFeed::Deliver(const PictureRow& row) {
  if (row.y < 0 || row.y >= shape_.height) throw std::logic_error("RowFeed: a row outside the picture");
  if (row.pixels.size() != shape_.PixelBytes()) throw std::logic_error("RowFeed: a row of another width");
  if (row.mask.size() != (shape_.masked ? shape_.BitRowBytes() : 0)) {
    throw std::logic_error("RowFeed: a row's mask does not fit the picture");
  }
  if (row.bits.size() != (shape_.bits ? shape_.BitRowBytes() : 0)) {
    throw std::logic_error("RowFeed: a row's bits do not fit the picture");
  }
  // The second row fixes the direction, and gaps are allowed: after rows 5 and 3, row 1 passes,
  // while 3 or 4 throws.
  if (lastRow_ >= 0) {
    const int step = row.y > lastRow_ ? 1 : -1;
    if (row.y == lastRow_ || (direction_ != 0 && step != direction_)) {
      throw std::logic_error("RowFeed: rows out of order");
    }
    direction_ = step;
  }
  // Recorded before the hand-over, so a row whose Take throws still counts as delivered and cannot
  // be sent again.
  lastRow_ = row.y;
  for (RowConsumer* c : consumers_) {
    if (c->Wants(row.y)) c->Take(row);
  }
}

}  // namespace velmora::graphics
