// The references of both thumbnails of one size made from the engine's own decode: handed to
// MakeBothThumbnails, the tap adds a consumer of the rows beside the thumbnails' sinks, so the
// figures cost no second decode and no full-size copy of the picture.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "compare/figure_requests.h"
#include "compare/figure_settings.h"
#include "compare/reference_rows.h"
#include "compare/thumbnail_quality.h"
#include "graphics/core/row_relay.h"
#include "thumbnail/thumbnail.h"

namespace velmora::compare {

class FiguresTap {
 public:
  // With more than one thread, the references take the rows on a thread of their own, beside
  // the decode and the thumbnails.
  explicit FiguresTap(int thumbSize, int threads = 1, const FigureSettings& settings = {})
      : thumbSize_(thumbSize), threads_(threads), settings_(settings) {}
  FiguresTap(const FiguresTap&) = delete;
  FiguresTap& operator=(const FiguresTap&) = delete;

  // For MakeBothThumbnails; the tap must outlive the call.
  thumbnail::MoreConsumers Tap();
  // Whether the rows went through the tap (the thumbnails were made from a decode).
  bool Fed() const { return references_ != nullptr; }
  // After the thumbnails are made: their files read back and held against the references.
  // Throws PictureError for a thumbnail that cannot be read.
  QualityReport Measure(const std::string& smoothPath, const std::string& stretchedPath);

 private:
  int thumbSize_;
  int threads_;
  FigureSettings settings_;
  graphics::RowShape shape_;
  MethodFlattenings flattenings_;
  std::optional<FigureRequests> requests_;
  std::unique_ptr<ReferenceRows> references_;
  std::unique_ptr<graphics::RowRelay> relay_;  // after the references: it stops before they go
};

}  // namespace velmora::compare
