// The references of any number of thumbnails of one picture, each at its own size and
// flattened the way its method flattens the source, made from the picture's rows in one pass:
// a third consumer of the rows that make the thumbnails. A reference whose flattening ignores
// the alpha (a transparent colour kept as its own colour) is resampled from the colours alone;
// one as seen on the page (FlattenRule::OnPage, one page colour for all) from the rows
// composited on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "compare/flattening.h"
#include "compare/reference_resampler.h"
#include "compare/rgb_image.h"

namespace velmora::compare {

struct ReferenceRequest {
  ReferenceSize size;
  Flattening flattening;
};

class ThumbnailReferences {
 public:
  using Layout = ReferenceResampler::Layout;

  // For a width x height picture. Throws std::invalid_argument as ReferenceResampler does.
  ThumbnailReferences(int width, int height, std::span<const ReferenceRequest> requests);

  // Row y, as ReferenceResampler takes it.
  void AddRow(int y, const std::uint8_t* pixels, Layout layout);
  void AddMaskedRow(int y, const std::uint8_t* pixels, int bytesPerPixel, std::span<const std::uint8_t> mask);

  // Whether any pixel of the rows was less than opaque.
  bool SawTransparency() const { return transparent_; }
  // After the last row: the reference of requests[index], flattened.
  RgbImage Reference(std::size_t index) const;
  // Whether requests[first] and requests[second] have one reference: the same size, flattened
  // alike.
  bool SameReference(std::size_t first, std::size_t second) const;

 private:
  enum class Source { WithAlpha, ColorsOnly, OnPage };
  struct Slot {
    Source source = Source::ColorsOnly;
    std::size_t index = 0;  // in that resampler's sizes
    Flattening flattening;
  };
  const ReferenceResampler& ResamplerOf(Source source) const;

  int width_;
  std::vector<Slot> slots_;
  std::unique_ptr<ReferenceResampler> withAlpha_, colorsOnly_;
  // The rows composited on the page colour, and the row being composited.
  std::unique_ptr<ReferenceResampler> onPage_;
  std::array<std::uint8_t, 3> page_{};
  std::vector<std::uint8_t> composited_;
  bool transparent_ = false;
};

}  // namespace velmora::compare
