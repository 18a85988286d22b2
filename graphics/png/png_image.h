// The PNG picture: reads PNG sources and writes thumbnail files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/png/png_transparency.h"

namespace velmora::graphics {

class TPngImage : public TGraphic {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  // Reading a PNG source.
  void LoadFromFile(const std::string& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  void AssignTo(TBitmap& dest) const override;
  // Partial transparency is drawn over black in the picture's own pixels, which dest takes.
  void MoveTo(TBitmap& dest) override;
  // The decoded rows: with alpha fourth for partial transparency, with the mask of the
  // transparent colour for one.
  RowShape Shape() const override;
  void FeedRows(RowFeed& feed) const override;
  // No transparency is drawn colour on colour, one transparent colour through its mask,
  // partial transparency mixed over the bitmap by alpha.
  StretchPlan PlanStretch(const TRect& rect) const override;
  PngTransparency Transparency() const { return transparency_; }
  // The decoded picture as loaded (see bitmap_), for callers that need the source's own
  // pixels and alpha rather than a conversion.
  const TBitmap& Pixels() const { return bitmap_; }
  // Whether pixel (x, y) is one of the transparent colour's; false unless Transparency() is
  // SingleColor. x and y must lie inside the picture.
  bool IsTransparentAt(int x, int y) const {
    if (transparentMask_.empty()) return false;
    const std::size_t at = static_cast<std::size_t>(y) * maskStrideBytes_ + (static_cast<std::size_t>(x) >> 3);
    return (transparentMask_[at] >> (7 - (x & 7))) & 1u;
  }

  // Takes a copy of the bitmap's pixels (shared until either side writes): truecolour for
  // 16 bits per pixel and more, indexed with a palette below that.
  void Assign(const TBitmap& source);
  // The PNG file: IHDR, IDAT..., IEND only; Sub filter on every row; one zlib stream at
  // level 7; IDAT chunks of 65535 bytes, the last holding the rest.
  std::vector<std::uint8_t> SaveToBytes() const;
  // Writes the file so that the path holds either the whole new file or what it held before.
  void SaveToFile(const std::string& path) const;

 private:
  int width_ = 0;
  int height_ = 0;
  // The picture's pixels. After Assign, the bitmap to write. After loading, the decoded
  // picture: 8 bits per sample, blue-green-red, with alpha in the fourth byte where
  // transparency_ is Alpha, and the transparent colour recorded where it is SingleColor.
  TBitmap bitmap_;
  PngTransparency transparency_ = PngTransparency::None;
  // Which pixels are transparent where transparency_ is SingleColor: one bit per pixel, the
  // leftmost pixel in the high bit, rows from the top. The recorded colour alone cannot
  // tell: a 16-bit colour reduced to 8 bits, or a second palette entry of the same colour,
  // looks the same and is opaque.
  std::vector<std::uint8_t> transparentMask_;
  std::size_t maskStrideBytes_ = 0;

  // The reader's tests compare the decoded pixels and the mask with an oracle's.
  friend class PngImageInspector;
};

}  // namespace velmora::graphics
