#include "picture_view.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>

#include "shared_zoom.h"
#include "support/test_support.h"
#include "zoomed_frame.h"

namespace velmora::app {
namespace {

// Every pixel a colour of its own, so that a widened, narrowed or shifted column shows.
QImage DistinctPixels(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(10 + 9 * x, 20 + 13 * y, (5 * x + 7 * y) % 256));
  }
  return picture;
}

// The screen's ratio as the test was started with (QT_SCALE_FACTOR), not as the widget
// reports it: a test that read it back from the widget could not notice a wrong one.
qreal ExpectedRatio(const QWidget& widget) {
  return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                                      : widget.devicePixelRatioF();
}

struct BlockCase {
  int zoom;
  int panX, panY;  // device pixels, after zooming at the pane's centre
};
class WholeBlocks : public ::testing::TestWithParam<BlockCase> {};

// Each picture pixel must become a zoom x zoom block of device pixels of its own colour, at
// the place the zoom geometry gives, and the rest of the pane the background: at every
// pixel ratio (run again with QT_SCALE_FACTOR 1.25, 1.5 and 2).
TEST_P(WholeBlocks, EveryPicturePixelBecomesAWholeBlockOfItsColour) {
  const BlockCase& c = GetParam();
  SharedZoom zoom;
  QWidget window;
  PictureView view(&zoom, &window);
  view.setGeometry(3, 5, 181, 97);  // odd sizes: a fractional number of device pixels at 1.25 and 1.5
  window.resize(200, 120);
  const QImage picture = DistinctPixels(23, 17);
  view.SetPicture(picture);
  zoom.SetPictureSize(picture.width(), picture.height());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  zoom.SetZoom(c.zoom);
  zoom.PanBy(c.panX, c.panY);

  const QPixmap grabbed = view.grab();
  ASSERT_DOUBLE_EQ(grabbed.devicePixelRatio(), ExpectedRatio(view));
  const QImage device = grabbed.toImage();
  const ZoomGeometry& geometry = zoom.Geometry();
  ASSERT_EQ(geometry.Zoom(), c.zoom);
  const PixelPoint offset = geometry.Offset();
  int blockPixels = 0;
  for (int y = 0; y < geometry.ViewportHeight(); ++y) {
    for (int x = 0; x < geometry.ViewportWidth(); ++x) {
      // The block of (x, y), worked out here from the offset alone.
      const int px = (x - offset.x) >= 0 ? (x - offset.x) / c.zoom : -1;
      const int py = (y - offset.y) >= 0 ? (y - offset.y) / c.zoom : -1;
      const bool inside = px >= 0 && py >= 0 && px < picture.width() && py < picture.height();
      const QRgb expected = inside ? picture.pixel(px, py) : kPaneBackground;
      ASSERT_EQ(device.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF) << "device " << x << "," << y;
      blockPixels += inside ? 1 : 0;
    }
  }
  // Something of the picture was checked, not only background.
  EXPECT_GT(blockPixels, c.zoom * c.zoom);
}

INSTANTIATE_TEST_SUITE_P(Zooms, WholeBlocks,
                         ::testing::Values(BlockCase{1, 0, 0}, BlockCase{2, 0, 0}, BlockCase{3, -5, -2},
                                           BlockCase{4, -17, -9}, BlockCase{7, -33, -11}, BlockCase{8, 4, 4},
                                           BlockCase{32, -100, -40}),
                         [](const auto& info) {
                           const BlockCase& c = info.param;
                           return "Zoom" + std::to_string(c.zoom) + "_panned_" + test::SignedName(c.panX) + "_" +
                                  test::SignedName(c.panY);
                         });

TEST(ZoomedFrame, APictureSmallerThanTheGeometryLeavesTheRestBackground) {
  // The two thumbnails may differ by a pixel: the geometry takes the larger.
  ZoomGeometry geometry;
  geometry.SetPictureSize(5, 4);
  geometry.SetViewportSize(20, 16);
  ASSERT_EQ(geometry.Zoom(), 4);
  const QImage picture = DistinctPixels(5, 3);
  QImage frame(20, 16, QImage::Format_RGB32);
  RenderZoomedFrame(picture, geometry, frame, kPaneBackground);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 20; ++x) {
      const QRgb expected = y < 12 ? picture.pixel(x / 4, y / 4) : kPaneBackground;
      ASSERT_EQ(frame.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(ZoomedFrame, WithoutAPictureIsAllBackground) {
  ZoomGeometry geometry;
  geometry.SetPictureSize(5, 4);
  geometry.SetViewportSize(9, 7);
  QImage frame(9, 7, QImage::Format_RGB32);
  frame.fill(Qt::white);
  RenderZoomedFrame(QImage(), geometry, frame, kPaneBackground);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(frame.pixel(x, y), kPaneBackground);
  }
}

}  // namespace
}  // namespace velmora::app
