// A PNG file whose image data is decoded row by row into both thumbnails, without holding
// the picture: a picture that is not interlaced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/core/limits.h"
#include "graphics/draw/thumbnail_sink.h"

namespace velmora::graphics {

class PngRowSource {
 public:
  // The file when it reads and its chunks check as TPngImage::LoadFromFile reads and checks
  // them, and its picture can be decoded row by row; otherwise null, and the caller loads the
  // file whole, which reports any fault in its own words.
  static std::unique_ptr<PngRowSource> Open(const std::string& path, const ReadLimits& limits);
  ~PngRowSource();

  int Width() const;
  int Height() const;

  // Decodes the image data into the sink. The failures are those of loading the file whole.
  void ReadInto(ThumbnailSink& sink) const;

 private:
  struct Parts;
  explicit PngRowSource(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace velmora::graphics
