// The references of both thumbnails of one size made from the engine's own decode: handed to
// MakeBothThumbnails, the tap adds a consumer of the rows beside the thumbnails' sinks, so the
// figures cost no second decode and no full-size copy of the picture.
#pragma once

#include <memory>
#include <string>

#include "compare/reference_rows.h"
#include "compare/thumbnail_quality.h"
#include "thumbnail/thumbnail.h"

namespace velmora::compare {

class FiguresTap {
 public:
  explicit FiguresTap(int thumbSize) : thumbSize_(thumbSize) {}
  FiguresTap(const FiguresTap&) = delete;
  FiguresTap& operator=(const FiguresTap&) = delete;

  // For MakeBothThumbnails; the tap must outlive the call.
  thumbnail::MoreConsumers Tap();
  // Whether the rows went through the tap (the thumbnails were made from a decode).
  bool Fed() const { return references_ != nullptr; }
  // After the thumbnails are made: their files read back and held against the references.
  // Throws PictureError for a thumbnail that cannot be read.
  QualityReport Measure(const std::string& smoothPath, const std::string& stretchedPath) const;

 private:
  int thumbSize_;
  graphics::RowShape shape_;
  MethodFlattenings flattenings_;
  std::unique_ptr<ReferenceRows> references_;
};

}  // namespace velmora::compare
