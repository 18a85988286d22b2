#include "zoomed_frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velmora::app {
namespace {

// The device pixels [begin, end) of a picture pixel (or of a run of them), clipped to 0..limit.
struct DeviceRun {
  int begin, end;
};

DeviceRun Clip(std::int64_t begin, std::int64_t end, int limit) {
  return {static_cast<int>(std::clamp<std::int64_t>(begin, 0, limit)),
          static_cast<int>(std::clamp<std::int64_t>(end, 0, limit))};
}

}  // namespace

void RenderZoomedFrame(const QImage& picture, const ZoomGeometry& geometry, QImage& frame, QRgb background) {
  const int frameWidth = frame.width(), frameHeight = frame.height();
  if (frameWidth <= 0 || frameHeight <= 0) return;
  const int zoom = geometry.Zoom();
  const PixelPoint offset = geometry.Offset();
  // The geometry's viewport may be a pixel smaller than this frame, and this picture a
  // pixel smaller than the geometry's: take what this frame shows of this picture.
  PixelSpan span = geometry.VisiblePixelsIn(frameWidth, frameHeight);
  span.x1 = picture.isNull() ? span.x0 : std::clamp(picture.width(), span.x0, span.x1);
  span.y1 = picture.isNull() ? span.y0 : std::clamp(picture.height(), span.y0, span.y1);

  const DeviceRun columns = Clip(std::int64_t(offset.x) + std::int64_t(span.x0) * zoom,
                                 std::int64_t(offset.x) + std::int64_t(span.x1) * zoom, frameWidth);
  const auto fillBackground = [&](int y) {
    auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
    std::fill_n(row, frameWidth, background);
  };

  int y = 0;
  for (int py = span.y0; py < span.y1; ++py) {
    const DeviceRun rows = Clip(std::int64_t(offset.y) + std::int64_t(py) * zoom,
                                std::int64_t(offset.y) + std::int64_t(py + 1) * zoom, frameHeight);
    for (; y < rows.begin; ++y) fillBackground(y);
    if (rows.begin >= rows.end) continue;
    // The first device row of the picture row, then copies of it.
    auto* first = reinterpret_cast<QRgb*>(frame.scanLine(rows.begin));
    std::fill(first, first + columns.begin, background);
    std::fill(first + columns.end, first + frameWidth, background);
    const auto* source = reinterpret_cast<const QRgb*>(picture.constScanLine(py));
    if (zoom == 1) {
      std::memcpy(first + columns.begin, source + (columns.begin - offset.x),
                  std::size_t(columns.end - columns.begin) * sizeof(QRgb));
    } else {
      for (int px = span.x0; px < span.x1; ++px) {
        const DeviceRun block = Clip(std::int64_t(offset.x) + std::int64_t(px) * zoom,
                                     std::int64_t(offset.x) + std::int64_t(px + 1) * zoom, frameWidth);
        std::fill(first + block.begin, first + block.end, source[px]);
      }
    }
    for (y = rows.begin + 1; y < rows.end; ++y) {
      std::memcpy(frame.scanLine(y), first, std::size_t(frameWidth) * sizeof(QRgb));
    }
    y = rows.end;
  }
  for (; y < frameHeight; ++y) fillBackground(y);
}

}  // namespace velmora::app
