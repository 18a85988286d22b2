#include "graphics/jpeg/jpeg_image.h"

#include <utility>

#include "graphics/core/file_io.h"
#include "graphics/draw/stretch.h"
#include "graphics/jpeg/jpeg_reader.h"

namespace velmora::graphics {

void TJPEGImage::LoadFromFile(const std::string& path) { Load(ReadWholeFile(path, Limits(), CheckJpegStart)); }

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes) { Load(FileBytes(bytes.begin(), bytes.end())); }

void TJPEGImage::Load(FileBytes file) {
  JpegHeader header;
  if (!file.empty()) header = ReadJpegHeader(file);
  data_ = std::move(file);
  width_ = header.width;
  height_ = header.height;
  bitmap_ = TBitmap();
}

const TBitmap& TJPEGImage::Decoded() const {
  if (!bitmap_.HasPixels() && !data_.empty()) DecodeJpeg(data_, bitmap_, Limits());
  return bitmap_;
}

void TJPEGImage::DecodeRowsInto(ThumbnailSink& sink) const {
  if (!data_.empty()) DecodeJpegRows(data_, sink, Limits());
}

void TJPEGImage::AssignTo(TBitmap& dest) const { dest.Assign(Decoded()); }

void TJPEGImage::MoveTo(TBitmap& dest) {
  dest.Assign(Decoded());
  *this = TJPEGImage();
}

void TJPEGImage::StretchDrawOn(TBitmap& dest, const TRect& rect) const {
  if (bitmap_.HasPixels()) {
    bitmap_.StretchDrawOn(dest, rect);
    return;
  }
  const DestClip clip = ClipRect(dest, rect);
  if (clip.Empty() || data_.empty()) return;
  // The pixels the stretching would read from the whole picture, in destination order: the
  // picked picture then maps one to one onto the clipped rectangle.
  const std::vector<int> columns = NearestMap(width_, rect.Width());
  const std::vector<int> rows = NearestMap(height_, rect.Height());
  const std::span<const int> clippedColumns(columns.data() + (clip.x0 - rect.Left),
                                            static_cast<std::size_t>(clip.x1 - clip.x0));
  const std::span<const int> clippedRows(rows.data() + (clip.y0 - rect.Top),
                                         static_cast<std::size_t>(clip.y1 - clip.y0));
  TBitmap picked;
  DecodeJpegPicks(data_, clippedColumns, clippedRows, picked, Limits());
  StretchColorOnColor(picked, dest, TRect{clip.x0, clip.y0, clip.x1, clip.y1});
}

}  // namespace velmora::graphics
