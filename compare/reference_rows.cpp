/*
 * Feeds a picture's rows to the thumbnail references, which are built once, on first need, and
 * then take each row in the layout its shape calls for.
 */
#include "compare/reference_rows.h"

#include <stdexcept>

namespace velmora::compare {

using Layout = ThumbnailReferences::Layout;

ReferenceRows::ReferenceRows(const graphics::RowShape& shape, std::span<const ReferenceRequest> requests)
    : shape_(shape), height_(shape.height), requests_(requests.begin(), requests.end()) {
  std::vector<ReferenceSize> sizes;
  for (const ReferenceRequest& r : requests_) sizes.push_back(r.size);
  ReferenceResampler::CheckSizes(shape.width, shape.height, sizes);
}

ReferenceRows::~ReferenceRows() = default;

void ReferenceRows::Prepare() {
  // Take comes through here for every row, so only the first call may build: a rebuild would drop
  // the rows already added.
  if (!references_) references_ = std::make_unique<ThumbnailReferences>(shape_.width, shape_.height, requests_);
}

// The colours of a 1-bit picture's rows come with them; its bits are the stretched merge's.
void ReferenceRows::Take(const graphics::PictureRow& row) {
  Prepare();
  // Tested first, so a masked shape goes this way even if alpha is also set.
  if (shape_.masked) {
    references_->AddMaskedRow(row.y, row.pixels.data(), shape_.bytesPerPixel, row.mask);
  } else if (shape_.alpha) {
    references_->AddRow(row.y, row.pixels.data(), Layout::Bgra);
  } else {
    references_->AddRow(row.y, row.pixels.data(), shape_.bytesPerPixel == 4 ? Layout::Bgrx : Layout::Bgr);
  }
}

const ThumbnailReferences& ReferenceRows::References() const {
  // Passing this shows that setup ran, not that every row has arrived.
  if (!references_) throw std::logic_error("references taken before their rows");
  return *references_;
}

}  // namespace velmora::compare
