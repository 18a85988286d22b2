// Where a magnified picture lies in a pane, in whole device pixels: the zoom (one picture
// pixel becomes zoom x zoom device pixels), the pan, and the picture pixel under a point.
// No Qt: the panes of the comparison window only paint what it says, and tests drive it
// without a screen.
#pragma once

#include <optional>

namespace velmora::app {

inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 32;

// The levels that + and - (and Ctrl+wheel) step through; any whole zoom in between, such
// as the one that fits, steps to the nearest level in the asked direction.
int NextZoomIn(int zoom);
int NextZoomOut(int zoom);

// A picture pixel, or a device pixel of the pane, counted from the top-left corner.
struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Half-open ranges of picture pixels: columns x0..x1-1, rows y0..y1-1.
struct PixelSpan {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  friend bool operator==(const PixelSpan&, const PixelSpan&) = default;
};

class ZoomGeometry {
 public:
  // The picture's size in picture pixels (for panes whose pictures differ by a pixel, the
  // larger width and height, so that every pane shows the same region). A new size keeps
  // the zoom, and the pan as far as it still fits.
  void SetPictureSize(int width, int height);
  // The pane's size in device pixels. When the zoom fits the picture it is worked out
  // again; otherwise the picture point at the pane's centre stays there.
  void SetViewportSize(int width, int height);

  int PictureWidth() const { return pictureWidth_; }
  int PictureHeight() const { return pictureHeight_; }
  int ViewportWidth() const { return viewportWidth_; }
  int ViewportHeight() const { return viewportHeight_; }

  int Zoom() const { return zoom_; }
  // True after Fit, until the zoom or the pan is changed by hand.
  bool Fitting() const { return fitting_; }
  // Every pixel of the picture lies inside the pane at the current zoom.
  bool ShowsWholePicture() const;
  // The largest whole zoom at which the whole picture fits the pane (at least 1), centred.
  void Fit();
  // zoom is clamped to 1..32. The picture point under the anchor (device pixels in the
  // pane) stays under it, to the nearest device pixel; without an anchor, the pane's centre.
  void SetZoom(int zoom);
  void SetZoom(int zoom, PixelPoint anchor);
  // Moves the picture by dx, dy device pixels, as far as the picture reaches.
  void PanBy(int dx, int dy);

  // Where the top-left corner of picture pixel (0, 0) lies in the pane, in device pixels.
  // A picture narrower than the pane is centred; a wider one always covers the pane.
  PixelPoint Offset() const { return {offsetX_, offsetY_}; }
  // The picture pixel that covers a device pixel of the pane; nothing outside the picture.
  std::optional<PixelPoint> PixelAt(PixelPoint device) const;
  // The picture pixels of which at least one device pixel lies inside the pane (or inside a
  // pane of the given size in device pixels placed the same way).
  PixelSpan VisiblePixels() const { return VisiblePixelsIn(viewportWidth_, viewportHeight_); }
  PixelSpan VisiblePixelsIn(int width, int height) const;

 private:
  // Keeps the offsets within what the picture and the pane allow.
  void Clamp();

  int pictureWidth_ = 0, pictureHeight_ = 0;
  int viewportWidth_ = 0, viewportHeight_ = 0;
  int zoom_ = 1;
  bool fitting_ = true;
  int offsetX_ = 0, offsetY_ = 0;
};

// The pixel read out after Shift and an arrow key: from the pixel read out, one picture pixel
// that way, kept on the picture; with none read out yet, the pixel at the pane's centre (the
// nearest pixel of the picture). Nothing when there is no picture.
std::optional<PixelPoint> StepPixel(std::optional<PixelPoint> from, int dx, int dy, const ZoomGeometry& geometry);

// How far to pan, in device pixels, so that a picture pixel lies inside the pane; none when
// it does already.
PixelPoint PanToShow(PixelPoint pixel, const ZoomGeometry& geometry);

}  // namespace velmora::app
