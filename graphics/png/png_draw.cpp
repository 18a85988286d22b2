// A loaded PNG's partial transparency drawn over black for conversion.
#include "graphics/png/png_draw.h"

#include "graphics/core/pixel_format.h"
#include "graphics/draw/smooth_sink.h"

namespace velmora::graphics::png {

namespace {

void DrawRowOverBlack(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int width) {
  for (int x = 0; x < width; ++x, in += 4, out += 4) {
    const unsigned alpha = in[3];
    out[0] = OverBlack(in[0], alpha);
    out[1] = OverBlack(in[1], alpha);
    out[2] = OverBlack(in[2], alpha);
    out[3] = in[3];
  }
}

// Each pixel's bytes are read before they are written, so one row serves as both.
void DrawRowOverBlackInPlace(std::uint8_t* row, int width) {
  for (int x = 0; x < width; ++x, row += 4) {
    const unsigned alpha = row[3];
    row[0] = OverBlack(row[0], alpha);
    row[1] = OverBlack(row[1], alpha);
    row[2] = OverBlack(row[2], alpha);
  }
}

}  // namespace

// Kept on purpose: docs/behaviour.md#flattened-differently
// Each colour times alpha / 255 rounded to nearest, so fully transparent parts come out
// black. The fourth byte keeps the alpha.
TBitmap DrawOverBlack(const TBitmap& rgba, const ReadLimits& limits) {
  TBitmap drawn;
  drawn.SetReadLimits(limits);
  const int width = rgba.Width(), height = rgba.Height();
  drawn.AllocateUninitialised(width, height, TPixelFormat::pf32bit);  // 4-byte pixels: no row padding
  for (int y = 0; y < height; ++y) DrawRowOverBlack(rgba.Row(y).data(), drawn.MutableRow(y).data(), width);
  return drawn;
}

void DrawOverBlackInPlace(TBitmap& rgba) {
  for (int y = 0; y < rgba.Height(); ++y) DrawRowOverBlackInPlace(rgba.MutableRow(y).data(), rgba.Width());
}

}  // namespace velmora::graphics::png
