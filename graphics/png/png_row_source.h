// A PNG file whose image data is decoded row by row, without holding the picture: a picture
// that is not interlaced.
#pragma once

#include <memory>
#include <string>

#include "graphics/core/limits.h"
#include "graphics/core/row_source.h"

namespace velmora::graphics {

class PngRowSource : public RowSource {
 public:
  // The file when it reads and its chunks check as TPngImage::LoadFromFile reads and checks
  // them, and its picture can be decoded row by row; otherwise null, and the caller loads the
  // file whole, which reports any fault in its own words.
  static std::unique_ptr<PngRowSource> Open(const std::string& path, const ReadLimits& limits);
  ~PngRowSource() override;

  // Blue-green-red rows, with alpha fourth for partial transparency and a mask for a
  // transparent colour, as a loaded TPngImage gives them.
  RowShape Shape() const override;
  // Decodes the image data into the feed. The failures are those of loading the file whole.
  void FeedRows(RowFeed& feed) const override;

 private:
  struct Parts;
  explicit PngRowSource(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace velmora::graphics
