/*
 * Turns a loaded picture into one straight-alpha RGBA image, choosing the route by the object's
 * dynamic type. A PNG takes its colours from the general bitmap conversion and then has its alpha
 * rewritten, while a GIF frame is composed pixel by pixel onto a blank canvas. A plain bitmap goes
 * straight through the conversion, and the remaining kinds are assigned to a temporary bitmap
 * first.
 */
#include "support/source_rgba.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "compare/thumbnail_quality.h"
#include "graphics/core/bitmap.h"
#include "graphics/gif/gif_image.h"
#include "graphics/png/png_image.h"

namespace velmora::test {

using compare::BitmapRgba;
using compare::MakeRgbaImage;
using compare::RgbaImage;
using graphics::TBitmap;

namespace {

RgbaImage PngRgba(const graphics::TPngImage& png) {
  const TBitmap& pixels = png.Pixels();
  RgbaImage out = BitmapRgba(pixels);
  // With no pixels there are no rows to read alpha from, so the converted image goes back as it
  // is.
  if (!pixels.HasPixels()) return out;
  switch (png.Transparency()) {
    case graphics::PngTransparency::None: break;
    case graphics::PngTransparency::Alpha:
      // Decoded as 32 bits: blue, green, red, alpha.
      for (int y = 0; y < out.height; ++y) {
        const auto in = pixels.Row(y);
        const auto row = out.Row(y);
        for (std::size_t x = 0; x < static_cast<std::size_t>(out.width); ++x) row[x * 4 + 3] = in[x * 4 + 3];
      }
      break;
    case graphics::PngTransparency::SingleColor:
      for (int y = 0; y < out.height; ++y) {
        const auto row = out.Row(y);
        for (int x = 0; x < out.width; ++x) {
          // Only alpha changes here; the colour bytes of a transparent pixel stay as decoded.
          if (png.IsTransparentAt(x, y)) row[static_cast<std::size_t>(x) * 4 + 3] = 0;
        }
      }
      break;
  }
  return out;
}

// The first frame where it lies on the screen; everything else transparent black.
RgbaImage GifRgba(const graphics::TGIFImage& gif) {
  const graphics::GifContents& contents = gif.Contents();
  RgbaImage out = MakeRgbaImage(contents.width, contents.height);
  if (contents.frames.empty()) return out;
  const graphics::GifFrame& frame = contents.frames.front();
  const auto& table = contents.ColorTable(frame);
  // Clips the frame to the screen: left -3 and width 10 on a screen 5 wide give x0 = 0 and x1 = 5,
  // and reading starts at index 3 of the row. A frame wholly outside gives an empty range.
  const int x0 = std::max(frame.left, 0), x1 = std::min(frame.left + frame.width, contents.width);
  const int y0 = std::max(frame.top, 0), y1 = std::min(frame.top + frame.height, contents.height);
  for (int y = y0; y < y1; ++y) {
    const auto indices = frame.Row(y - frame.top);
    // CoveredWidth counts from the frame's own left edge, hence the shift by frame.left; pixels
    // beyond it keep the canvas value.
    const int covered = std::min(x1, frame.left + frame.CoveredWidth(y - frame.top));
    const auto row = out.Row(y);
    for (int x = x0; x < covered; ++x) {
      const std::uint8_t index = indices[static_cast<std::size_t>(x - frame.left)];
      if (frame.transparentIndex && index == *frame.transparentIndex) continue;
      // Every index names an entry of the table (the reader keeps no other); black otherwise.
      const graphics::TRgb c = index < table.size() ? table[index] : graphics::TRgb{};
      std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = 255;
    }
  }
  return out;
}

}  // namespace

RgbaImage SourceRgba(const graphics::TGraphic& picture) {
  if (const auto* png = dynamic_cast<const graphics::TPngImage*>(&picture)) return PngRgba(*png);
  if (const auto* gif = dynamic_cast<const graphics::TGIFImage*>(&picture)) return GifRgba(*gif);
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&picture)) return BitmapRgba(*bitmap);
  // A JPEG, and any other kind, through its conversion to a bitmap.
  TBitmap converted;
  converted.Assign(picture);
  return BitmapRgba(converted);
}

}  // namespace velmora::test
