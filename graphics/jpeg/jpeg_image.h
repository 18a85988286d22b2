// The JPEG picture over libjpeg-turbo: loading reads the file and decodes the header only;
// the image data is decoded the first time the picture is converted or drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "graphics/core/bitmap.h"
#include "graphics/core/input_file.h"

namespace velmora::graphics {

class TJPEGImage : public TGraphic {
 public:
  // The size in the header, at full scale; 0 x 0 for an empty file.
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Reads the whole file (after a check of its first two bytes, the start-of-image marker) and its header. An empty
  // file loads as a 0 x 0 picture; a file whose header the library rejects fails with "JPEG error #%d" and leaves the
  // picture as it was.
  void LoadFromFile(const std::string& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  // The picture decoded whole, once: later conversions share the same pixels. pf24bit, or
  // pf8bit with a grey ramp for a grey picture.
  void AssignTo(TBitmap& dest) const override;
  // Hands the decoded picture over and lets the file go.
  void MoveTo(TBitmap& dest) override;
  // Blue-green-red rows (a grey picture's level three times), drawn colour on colour.
  RowShape Shape() const override;
  // The decoded picture's rows once a conversion has decoded it whole; before that the rows
  // the feed wants are decoded as they come, without keeping the picture (see DecodeJpegRows:
  // a feed that wants every row fails as a conversion does).
  void FeedRows(RowFeed& feed) const override;

  // Whether the whole picture has been decoded and is kept.
  bool HasDecodedPicture() const { return bitmap_.HasPixels(); }

 private:
  void Load(FileBytes file);
  const TBitmap& Decoded() const;

  FileBytes data_;  // the whole file, kept for decoding
  int width_ = 0;
  int height_ = 0;
  mutable TBitmap bitmap_;  // the decoded picture, made on first conversion
};

}  // namespace velmora::graphics
