// The references as a consumer of a picture's rows: the third consumer of the decode that
// makes the thumbnails, so that the figures need no second decode and no full-size copy.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "compare/flattening.h"
#include "compare/thumbnail_references.h"
#include "graphics/core/row_consumer.h"
#include "graphics/core/row_source.h"

namespace velmora::compare {

class ReferenceRows : public graphics::RowConsumer {
 public:
  // The references of requests for a picture whose rows have this shape. The sizes are checked
  // here (std::invalid_argument as ThumbnailReferences throws it); the references are set up,
  // their filters worked out and their pictures allocated, by Prepare or at the first row, on
  // the thread that takes the rows: behind a relay, beside the thumbnails' sinks and the decode.
  ReferenceRows(const graphics::RowShape& shape, std::span<const ReferenceRequest> requests);
  ~ReferenceRows() override;

  // Every row: the reference reads the whole picture.
  bool Wants(int y) const override { return y >= 0 && y < height_; }
  int LastWantedRow() const override { return height_ - 1; }
  void Take(const graphics::PictureRow& row) override;
  void Prepare() override;

  // After the last row; std::logic_error before the first.
  const ThumbnailReferences& References() const;

 private:
  graphics::RowShape shape_;
  int height_;
  std::vector<ReferenceRequest> requests_;
  std::unique_ptr<ThumbnailReferences> references_;
};

}  // namespace velmora::compare
