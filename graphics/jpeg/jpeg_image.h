// The JPEG picture over libjpeg-turbo: loading reads the file and decodes the header only;
// the image data is decoded the first time the picture is converted or drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "graphics/core/bitmap.h"
#include "graphics/draw/thumbnail_sink.h"

namespace velmora::graphics {

class TJPEGImage : public TGraphic {
 public:
  // The size in the header, at full scale; 0 x 0 for an empty file.
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Reads the whole file and its header. An empty file loads as a 0 x 0 picture; a file whose
  // header the library rejects fails with "JPEG error #%d" and leaves the picture as it was.
  void LoadFromFile(const std::string& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  // The picture decoded whole, once: later conversions share the same pixels. pf24bit, or
  // pf8bit with a grey ramp for a grey picture.
  void AssignTo(TBitmap& dest) const override;
  // Colour-on-colour stretching of the decoded picture. Before any conversion has decoded
  // it whole, only the rows that the stretching picks are decoded, into a small buffer.
  void StretchDrawOn(TBitmap& dest, const TRect& rect) const override;

  // Decodes the picture into both thumbnails at once, a strip of rows at a time, without
  // keeping it: the failures are those of a conversion.
  void DecodeRowsInto(ThumbnailSink& sink) const;

  // Whether the whole picture has been decoded and is kept.
  bool HasDecodedPicture() const { return bitmap_.HasPixels(); }

 private:
  // The whole file, kept for decoding. A large file lies in memory that 2 MiB pages back from
  // its first byte on: fresh memory otherwise costs a page fault per 4 KiB, which takes
  // longer than reading the file.
  class FileBlock {
   public:
    FileBlock() = default;
    explicit FileBlock(std::size_t capacity);  // uninitialised
    std::uint8_t* Data() { return bytes_.get(); }
    std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), size_}; }
    std::size_t Capacity() const { return capacity_; }
    void SetSize(std::size_t size) { size_ = size; }

   private:
    struct Free {
      void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t[], Free> bytes_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
  };

  // The whole file; it may grow or shrink while it is read.
  static FileBlock ReadFile(const std::string& path);
  void Load(FileBlock file);
  const TBitmap& Decoded() const;

  FileBlock data_;
  int width_ = 0;
  int height_ = 0;
  mutable TBitmap bitmap_;  // the decoded picture, made on first conversion
};

}  // namespace velmora::graphics
