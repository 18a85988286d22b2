#include "graphics/png/png_image.h"

#include <algorithm>
#include <utility>

#include "graphics/core/file_io.h"
#include "graphics/png/png_draw.h"
#include "graphics/png/png_reader.h"
#include "graphics/png/png_writer.h"

namespace velmora::graphics {

void TPngImage::LoadFromFile(const std::string& path) {
  LoadFromBytes(ReadWholeFile(path, Limits(), png::CheckPngStart));
}

// The picture is replaced only when the whole file has been read and decoded.
void TPngImage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  png::Decoded decoded = png::ReadPng(bytes, Limits());
  width_ = decoded.bitmap.Width();
  height_ = decoded.bitmap.Height();
  bitmap_ = std::move(decoded.bitmap);
  transparency_ = decoded.transparency;
  transparentMask_ = std::move(decoded.mask);
  maskStrideBytes_ = decoded.maskStrideBytes;
}

// Kept on purpose: docs/behaviour.md#key-colour
// No transparency and one transparent colour: the picture's own pixels, shared with the
// bitmap (which records the transparent colour, if any). Partial transparency: drawn over
// black into a 32-bit bitmap.
void TPngImage::AssignTo(TBitmap& dest) const {
  if (transparency_ != PngTransparency::Alpha || !bitmap_.HasPixels()) {
    dest.Assign(bitmap_);
    return;
  }
  dest.Assign(png::DrawOverBlack(bitmap_, Limits()));
}

void TPngImage::MoveTo(TBitmap& dest) {
  if (transparency_ == PngTransparency::Alpha && bitmap_.HasPixels()) png::DrawOverBlackInPlace(bitmap_);
  dest.Assign(bitmap_);
  *this = TPngImage();
}

RowShape TPngImage::Shape() const {
  RowShape shape = bitmap_.Shape();
  shape.alpha = transparency_ == PngTransparency::Alpha;
  shape.masked = transparency_ == PngTransparency::SingleColor;
  return shape;
}

// A picture written by Assign records no mask; it is never SingleColor.
void TPngImage::FeedRows(RowFeed& feed) const {
  if (transparency_ != PngTransparency::SingleColor) {
    bitmap_.FeedRows(feed);
    return;
  }
  const std::size_t maskBytes = (static_cast<std::size_t>(width_) + 7) / 8;
  const int last = std::min(feed.LastWantedRow(), height_ - 1);
  for (int y = 0; y <= last; ++y) {
    if (!feed.Wants(y)) continue;
    const std::span<const std::uint8_t> mask(&transparentMask_[static_cast<std::size_t>(y) * maskStrideBytes_],
                                             maskBytes);
    feed.Deliver(PictureRow{y, bitmap_.Row(y), mask, {}});
  }
}

StretchPlan TPngImage::PlanStretch(const TRect& rect) const {
  StretchPlan plan = WholePictureStretch(Shape(), rect);
  if (transparency_ == PngTransparency::None) plan.rule = StretchPlan::Rule::ColorOnColor;
  return plan;
}

void TPngImage::Assign(const TBitmap& source) {
  bitmap_ = source;
  bitmap_.SetTransparentColor(std::nullopt);
  width_ = source.Width();
  height_ = source.Height();
  transparency_ = PngTransparency::None;
  transparentMask_ = {};
  maskStrideBytes_ = 0;
}

std::vector<std::uint8_t> TPngImage::SaveToBytes() const { return png::EncodePng(bitmap_); }

void TPngImage::SaveToFile(const std::string& path) const { png::WritePngFile(bitmap_, path); }

}  // namespace velmora::graphics
