/*
 * Keeps the compressed file and makes pixels on demand: Load replaces file, size and cached bitmap
 * together, and Decoded fills the bitmap that conversions and later row feeds share.
 */
#include "graphics/jpeg/jpeg_image.h"

#include <utility>

#include "graphics/core/file_io.h"
#include "graphics/jpeg/jpeg_reader.h"

namespace velmora::graphics {

void TJPEGImage::LoadFromFile(const std::string& path) { Load(ReadWholeFile(path, Limits(), CheckJpegStart)); }

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes) { Load(FileBytes(bytes.begin(), bytes.end())); }

void TJPEGImage::Load(FileBytes file) {
  JpegHeader header;
  // This can throw, so it runs before any member changes.
  if (!file.empty()) header = ReadJpegHeader(file);
  data_ = std::move(file);
  width_ = header.width;
  height_ = header.height;
  // Without this, Decoded would go on returning the previous file's pixels.
  bitmap_ = TBitmap();
}

const TBitmap& TJPEGImage::Decoded() const {
  // A failed decode throws with bitmap_ still empty, so the next call tries again.
  if (!bitmap_.HasPixels() && !data_.empty()) DecodeJpeg(data_, bitmap_, Limits());
  return bitmap_;
}

RowShape TJPEGImage::Shape() const {
  RowShape shape;
  shape.width = width_;
  shape.height = height_;
  return shape;
}

void TJPEGImage::FeedRows(RowFeed& feed) const {
  if (bitmap_.HasPixels()) {
    bitmap_.FeedRows(feed);
  } else if (!data_.empty()) {
    DecodeJpegRows(data_, feed, Limits());
  }
}

void TJPEGImage::AssignTo(TBitmap& dest) const { dest.Assign(Decoded()); }

void TJPEGImage::MoveTo(TBitmap& dest) {
  dest.Assign(Decoded());
  *this = TJPEGImage();
}

}  // namespace velmora::graphics
