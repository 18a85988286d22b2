#include "zoom_geometry.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora::app {
namespace {

constexpr std::array<int, 10> kZoomLevels = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32};

// Division rounding towards minus infinity: device positions left of the picture give
// negative picture columns, never column 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// A picture no larger than the pane is centred; a larger one may move only as far as it
// still covers the pane.
int ClampAxis(std::int64_t offset, int picture, int zoom, int viewport) {
  const std::int64_t content = std::int64_t(picture) * zoom;
  if (content <= viewport) return static_cast<int>(FloorDiv(viewport - content, 2));
  return static_cast<int>(std::clamp<std::int64_t>(offset, viewport - content, 0));
}

}  // namespace

int NextZoomIn(int zoom) {
  for (int level : kZoomLevels) {
    if (level > zoom) return level;
  }
  return kMaxZoom;
}

int NextZoomOut(int zoom) {
  for (auto it = kZoomLevels.rbegin(); it != kZoomLevels.rend(); ++it) {
    if (*it < zoom) return *it;
  }
  return kMinZoom;
}

void ZoomGeometry::SetPictureSize(int width, int height) {
  pictureWidth_ = std::max(width, 0);
  pictureHeight_ = std::max(height, 0);
  if (fitting_) {
    Fit();
  } else {
    Clamp();
  }
}

void ZoomGeometry::SetViewportSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The picture point at the old centre goes to the new centre.
  offsetX_ += width / 2 - viewportWidth_ / 2;
  offsetY_ += height / 2 - viewportHeight_ / 2;
  viewportWidth_ = width;
  viewportHeight_ = height;
  if (fitting_) {
    Fit();
  } else {
    Clamp();
  }
}

void ZoomGeometry::Fit() {
  int zoom = kMinZoom;  // nothing to show: 1:1
  if (pictureWidth_ > 0 && pictureHeight_ > 0) {
    zoom = std::min({kMaxZoom, viewportWidth_ / pictureWidth_, viewportHeight_ / pictureHeight_});
  }
  zoom_ = std::max(zoom, kMinZoom);
  fitting_ = true;
  // Centred; a picture larger than the pane even at 1:1 shows its middle.
  offsetX_ = static_cast<int>(FloorDiv(viewportWidth_ - std::int64_t(pictureWidth_) * zoom_, 2));
  offsetY_ = static_cast<int>(FloorDiv(viewportHeight_ - std::int64_t(pictureHeight_) * zoom_, 2));
  Clamp();
}

bool ZoomGeometry::ShowsWholePicture() const {
  return std::int64_t(pictureWidth_) * zoom_ <= viewportWidth_ &&
         std::int64_t(pictureHeight_) * zoom_ <= viewportHeight_;
}

void ZoomGeometry::SetZoom(int zoom) { SetZoom(zoom, {viewportWidth_ / 2, viewportHeight_ / 2}); }

void ZoomGeometry::SetZoom(int zoom, PixelPoint anchor) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  fitting_ = false;
  // The anchor lies (anchor - offset) / zoom_ picture pixels from the picture's corner.
  // Rounding that distance down at the new zoom keeps the same picture pixel under it.
  offsetX_ = static_cast<int>(anchor.x - FloorDiv((std::int64_t(anchor.x) - offsetX_) * zoom, zoom_));
  offsetY_ = static_cast<int>(anchor.y - FloorDiv((std::int64_t(anchor.y) - offsetY_) * zoom, zoom_));
  zoom_ = zoom;
  Clamp();
}

void ZoomGeometry::PanBy(int dx, int dy) {
  const PixelPoint before = Offset();
  offsetX_ = ClampAxis(std::int64_t(offsetX_) + dx, pictureWidth_, zoom_, viewportWidth_);
  offsetY_ = ClampAxis(std::int64_t(offsetY_) + dy, pictureHeight_, zoom_, viewportHeight_);
  if (Offset() != before) fitting_ = false;
}

std::optional<PixelPoint> ZoomGeometry::PixelAt(PixelPoint device) const {
  const std::int64_t x = FloorDiv(std::int64_t(device.x) - offsetX_, zoom_);
  const std::int64_t y = FloorDiv(std::int64_t(device.y) - offsetY_, zoom_);
  if (x < 0 || y < 0 || x >= pictureWidth_ || y >= pictureHeight_) return std::nullopt;
  return PixelPoint{static_cast<int>(x), static_cast<int>(y)};
}

PixelSpan ZoomGeometry::VisiblePixelsIn(int width, int height) const {
  PixelSpan span;
  span.x0 = static_cast<int>(std::max<std::int64_t>(0, FloorDiv(-std::int64_t(offsetX_), zoom_)));
  span.y0 = static_cast<int>(std::max<std::int64_t>(0, FloorDiv(-std::int64_t(offsetY_), zoom_)));
  span.x1 = static_cast<int>(std::min<std::int64_t>(pictureWidth_, CeilDiv(std::int64_t(width) - offsetX_, zoom_)));
  span.y1 = static_cast<int>(std::min<std::int64_t>(pictureHeight_, CeilDiv(std::int64_t(height) - offsetY_, zoom_)));
  if (span.Empty()) return {};
  return span;
}

void ZoomGeometry::Clamp() {
  offsetX_ = ClampAxis(offsetX_, pictureWidth_, zoom_, viewportWidth_);
  offsetY_ = ClampAxis(offsetY_, pictureHeight_, zoom_, viewportHeight_);
}

std::optional<PixelPoint> StepPixel(std::optional<PixelPoint> from, int dx, int dy, const ZoomGeometry& geometry) {
  if (geometry.PictureWidth() <= 0 || geometry.PictureHeight() <= 0) return std::nullopt;
  PixelPoint pixel;
  if (from) {
    pixel = {from->x + dx, from->y + dy};
  } else {
    // The centre of the pane, in picture pixels; the picture may not reach it.
    const std::int64_t zoom = geometry.Zoom();
    pixel = {static_cast<int>(FloorDiv(geometry.ViewportWidth() / 2 - geometry.Offset().x, zoom)),
             static_cast<int>(FloorDiv(geometry.ViewportHeight() / 2 - geometry.Offset().y, zoom))};
  }
  return PixelPoint{std::clamp(pixel.x, 0, geometry.PictureWidth() - 1),
                    std::clamp(pixel.y, 0, geometry.PictureHeight() - 1)};
}

PixelPoint PanToShow(PixelPoint pixel, const ZoomGeometry& geometry) {
  const auto axis = [zoom = std::int64_t(geometry.Zoom())](int at, int offset, int viewport) -> int {
    const std::int64_t left = offset + std::int64_t(at) * zoom, right = left + zoom;
    if (left < 0) return static_cast<int>(-left);
    if (right > viewport) return static_cast<int>(std::max<std::int64_t>(viewport - right, -left));
    return 0;
  };
  return {axis(pixel.x, geometry.Offset().x, geometry.ViewportWidth()),
          axis(pixel.y, geometry.Offset().y, geometry.ViewportHeight())};
}

}  // namespace velmora::app
