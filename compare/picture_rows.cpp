/*
 * Hands a picture to the references one row at a time, from row 0 down, with a layout that says
 * how the row's bytes are to be read. FeedPictureRows picks the path by the picture's dynamic
 * type. Bitmaps of 24 or 32 bits and PNGs with an alpha channel pass their stored rows straight
 * on; the others fill one buffer that the next row overwrites. A picture without pixels, or a GIF
 * screen with a side below 1, gives no rows at all.
 */
#include "compare/picture_rows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/core/pixel_format.h"
#include "graphics/gif/gif_image.h"
#include "graphics/png/png_image.h"

namespace velmora::compare {

using graphics::TBitmap;
using Layout = ThumbnailReferences::Layout;

namespace {

// Packed colours (blue in the low byte) as blue, green, red and a spare byte.
void ColorBytes(const std::vector<std::uint32_t>& colors, std::vector<std::uint8_t>& bytes) {
  for (std::size_t x = 0; x < colors.size(); ++x) {
    // The casts keep the low 8 bits of each shift: 0x102030 becomes 0x30, 0x20, 0x10. The fourth
    // byte is left as it was, so bytes must already hold four for each colour.
    bytes[x * 4] = static_cast<std::uint8_t>(colors[x]);
    bytes[x * 4 + 1] = static_cast<std::uint8_t>(colors[x] >> 8);
    bytes[x * 4 + 2] = static_cast<std::uint8_t>(colors[x] >> 16);
  }
}

// Opaque: 24 and 32 bits as they are stored (the fourth byte is not alpha), other formats
// through their palette.
void FeedBitmapRows(const TBitmap& bitmap, ThumbnailReferences& references) {
  if (!bitmap.HasPixels()) return;
  const int bits = graphics::BitsPerPixel(bitmap.PixelFormat());
  if (bits == 24 || bits == 32) {
    for (int y = 0; y < bitmap.Height(); ++y) {
      references.AddRow(y, bitmap.Row(y).data(), bits == 24 ? Layout::Bgr : Layout::Bgrx);
    }
    return;
  }
  // The palette is packed once, ahead of the loop, and serves every row.
  const std::vector<std::uint32_t> palette = graphics::PackedPalette(bitmap);
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(bitmap.Width()));
  std::vector<std::uint8_t> bytes(colors.size() * 4);
  for (int y = 0; y < bitmap.Height(); ++y) {
    graphics::ReadRowColors(bitmap, y, palette, colors.data());
    ColorBytes(colors, bytes);
    references.AddRow(y, bytes.data(), Layout::Bgrx);
  }
}

void FeedPngRows(const graphics::TPngImage& png, ThumbnailReferences& references) {
  const TBitmap& pixels = png.Pixels();
  if (!pixels.HasPixels()) return;
  switch (png.Transparency()) {
    case graphics::PngTransparency::None: FeedBitmapRows(pixels, references); return;
    case graphics::PngTransparency::Alpha:
      // Decoded as 32 bits: blue, green, red, alpha.
      for (int y = 0; y < pixels.Height(); ++y) references.AddRow(y, pixels.Row(y).data(), Layout::Bgra);
      return;
    // Leaves the switch for the masked rows below, since one transparent colour needs a mask and
    // not an alpha byte.
    case graphics::PngTransparency::SingleColor: break;
  }
  const std::vector<std::uint32_t> palette = graphics::PackedPalette(pixels);
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(pixels.Width()));
  std::vector<std::uint8_t> bytes(colors.size() * 4);
  // One bit per pixel, rounded up to whole bytes: a width of 10 takes (10 + 7) / 8 = 2.
  std::vector<std::uint8_t> mask((static_cast<std::size_t>(pixels.Width()) + 7) / 8);
  for (int y = 0; y < pixels.Height(); ++y) {
    graphics::ReadRowColors(pixels, y, palette, colors.data());
    ColorBytes(colors, bytes);
    // The loop below only sets bits, so without this a transparent pixel would stay so in the rows
    // after it.
    std::fill(mask.begin(), mask.end(), 0);
    for (int x = 0; x < pixels.Width(); ++x) {
      // Pixel 10 falls in byte 1 as 0x80 >> 2 = 0x20, the third bit from the left.
      if (png.IsTransparentAt(x, y)) mask[static_cast<std::size_t>(x) >> 3] |= std::uint8_t(0x80u >> (x & 7));
    }
    references.AddMaskedRow(y, bytes.data(), 4, mask);
  }
}

// The first frame where it lies on the screen; everything else transparent black.
void FeedGifRows(const graphics::TGIFImage& gif, ThumbnailReferences& references) {
  const graphics::GifContents& contents = gif.Contents();
  if (contents.width < 1 || contents.height < 1) return;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(contents.width) * 4);
  const graphics::GifFrame* frame = contents.frames.empty() ? nullptr : &contents.frames.front();
  for (int y = 0; y < contents.height; ++y) {
    // Clears what the row above left, so that pixels the frame skips or does not reach stay
    // transparent black.
    std::fill(row.begin(), row.end(), 0);
    // The frame may stick out of the screen: with top -2 and height 5 it covers screen rows 0 to
    // 2, and row 0 shows the frame's row 2.
    if (frame && y >= std::max(frame->top, 0) && y < std::min(frame->top + frame->height, contents.height)) {
      const auto& table = contents.ColorTable(*frame);
      const auto indices = frame->Row(y - frame->top);
      const int x0 = std::max(frame->left, 0);
      // Ends at the nearest of the frame's edge, the screen's edge and the row's covered width;
      // when that is not past x0, nothing is drawn.
      const int x1 =
          std::min({frame->left + frame->width, contents.width, frame->left + frame->CoveredWidth(y - frame->top)});
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t index = indices[static_cast<std::size_t>(x - frame->left)];
        if (frame->transparentIndex && index == *frame->transparentIndex) continue;
        // Every index names an entry of the table (the reader keeps no other); black otherwise.
        const graphics::TRgb c = index < table.size() ? table[index] : graphics::TRgb{};
        std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
      }
    }
    references.AddRow(y, row.data(), Layout::Rgba);
  }
}

}  // namespace

void FeedPictureRows(const graphics::TGraphic& picture, ThumbnailReferences& references) {
  if (const auto* png = dynamic_cast<const graphics::TPngImage*>(&picture)) return FeedPngRows(*png, references);
  if (const auto* gif = dynamic_cast<const graphics::TGIFImage*>(&picture)) return FeedGifRows(*gif, references);
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&picture)) return FeedBitmapRows(*bitmap, references);
  // A JPEG, and any other kind, through its conversion to a bitmap.
  TBitmap converted;
  // This path does hold a second, whole bitmap, until its rows have been fed.
  converted.Assign(picture);
  FeedBitmapRows(converted, references);
}

}  // namespace velmora::compare
