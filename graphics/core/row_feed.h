// Hands the rows of one picture to any number of consumers: the one place that checks a row
// against the picture's shape, so that the consumers' loops can trust the spans they get.
#pragma once

#include <vector>

#include "graphics/core/row_consumer.h"

namespace velmora::graphics {

class RowFeed {
 public:
  explicit RowFeed(const RowShape& shape) : shape_(shape) {}
  RowFeed(const RowFeed&) = delete;
  RowFeed& operator=(const RowFeed&) = delete;

  // The consumer must outlive the feed; it takes the rows it wants from now on.
  void Add(RowConsumer& consumer);

  const RowShape& Shape() const { return shape_; }
  // Whether any consumer wants row y.
  bool Wants(int y) const;
  // The last row any consumer wants; -1 when none wants any.
  int LastWantedRow() const;
  // Checks the row against the shape and the order of the rows before it (std::logic_error:
  // a reader's fault), then gives it to each consumer that wants it.
  void Deliver(const PictureRow& row);

 private:
  RowShape shape_;
  std::vector<RowConsumer*> consumers_;
  int lastRow_ = -1;
  int direction_ = 0;  // +1 rows increase, -1 they decrease, 0 not known yet
};

}  // namespace velmora::graphics
