/*
 * Pins down where a zoomed picture lies in its pane and which picture pixel a device pixel belongs
 * to. Geometry() builds a fitted state from a picture size and a pane size; the tests then apply
 * SetZoom and PanBy and read back Zoom, Offset, PixelAt or VisiblePixels. The offset is the device
 * position of the picture's top-left corner, so it turns negative once the picture reaches past
 * the pane's left or top edge. Zooming comes before panning in these tests, because the room to
 * pan depends on the zoom. StepPixel and PanToShow take such a geometry and yield a pixel and a
 * pan without changing it.
 */
#include "zoom_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/test_support.h"

namespace velmora::app {
namespace {

// Neither call chooses a zoom, so the result is still fitting: its zoom and offset follow from the
// two sizes. Tests that need another zoom call SetZoom afterwards, which ends fitting.
ZoomGeometry Geometry(int pictureWidth, int pictureHeight, int viewportWidth, int viewportHeight) {
  ZoomGeometry geometry;
  geometry.SetPictureSize(pictureWidth, pictureHeight);
  geometry.SetViewportSize(viewportWidth, viewportHeight);
  return geometry;
}

// The tables hold the level sequence in both directions, with the end level written twice: a step
// in from 32 stays at 32 and a step out from 1 stays at 1.
TEST(ZoomSteps, ClimbAndFallThroughTheLevelsWithinOneToThirtyTwo) {
  const int up[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 32};
  // Neighbouring entries form a pair of input and expected result, so the loop stops one short of
  // the end. The level stepped from is printed on failure.
  for (int i = 0; i + 1 < int(std::size(up)); ++i) EXPECT_EQ(NextZoomIn(up[i]), up[i + 1]) << up[i];
  const int down[] = {32, 24, 16, 12, 8, 6, 4, 3, 2, 1, 1};
  for (int i = 0; i + 1 < int(std::size(down)); ++i) EXPECT_EQ(NextZoomOut(down[i]), down[i + 1]) << down[i];
  // A fitted zoom between two levels steps to the nearer level in the asked direction.
  EXPECT_EQ(NextZoomIn(5), 6);
  EXPECT_EQ(NextZoomOut(5), 4);
  // 31 is between 24 and 32, so a step in lands on the upper bound and does not overshoot it.
  EXPECT_EQ(NextZoomIn(31), 32);
}

// The sizes are inputs, with the pane in device pixels; zoom and offset are what the fit must
// yield.
struct FitCase {
  int pictureWidth, pictureHeight, viewportWidth, viewportHeight;
  int zoom;
  PixelPoint offset;
};
class Fit : public ::testing::TestWithParam<FitCase> {};

// The zoom is the smaller of the two whole quotients, held within 1 to 32. For 200 x 133 in 485 x
// 295 both 485 / 200 and 295 / 133 give 2; the picture then covers 400 x 266, and half of the
// spare 85 and 29 pixels, rounded down, is the offset (42, 14).
TEST_P(Fit, TakesTheLargestWholeZoomThatShowsTheWholePictureCentred) {
  const FitCase& c = GetParam();
  const ZoomGeometry geometry = Geometry(c.pictureWidth, c.pictureHeight, c.viewportWidth, c.viewportHeight);
  EXPECT_TRUE(geometry.Fitting());
  EXPECT_EQ(geometry.Zoom(), c.zoom);
  EXPECT_EQ(geometry.Offset(), c.offset);
}

// Two cases reach the bounds. 3 x 2 in 1000 x 1000 would fit 333 times but stops at 32, covers 96
// x 64 and so starts at (452, 468). 200 x 150 in 100 x 100 cannot go below 1, so half of the
// missing 100 and 50 pixels makes the offset negative. An empty picture has zoom 1 and its offset
// at the pane's middle, with no division by its zero sides.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fit,
    ::testing::Values(FitCase{200, 150, 800, 600, 4, {0, 0}},      // exactly four times
                      FitCase{200, 150, 810, 601, 4, {5, 0}},      // the spare pixels split, left gets less
                      FitCase{200, 133, 485, 295, 2, {42, 14}},    // the demo picture in a pane
                      FitCase{200, 150, 100, 100, 1, {-50, -25}},  // larger than the pane: its middle at 1:1
                      FitCase{3, 2, 1000, 1000, 32, {452, 468}},   // never beyond 32
                      FitCase{0, 0, 300, 200, 1, {150, 100}}),     // nothing to show
    [](const auto& info) {
      // Test names have to be unique within a suite, and the four sizes together tell these cases
      // apart.
      const FitCase& c = info.param;
      return std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight) + "_in_" +
             std::to_string(c.viewportWidth) + "x" + std::to_string(c.viewportHeight);
    });

// A device point outside the picture has no pixel, which nullopt stands for.
struct PixelCase {
  int zoom;
  PixelPoint device;
  std::optional<PixelPoint> pixel;
};
class PixelUnderPoint : public ::testing::TestWithParam<PixelCase> {};

// A 10 x 8 picture in a 400 x 300 pane, zoomed and centred: offset (200 - 5 z, 150 - 4 z).
TEST_P(PixelUnderPoint, IsTheBlockThatCoversTheDevicePixel) {
  const PixelCase& c = GetParam();
  ZoomGeometry geometry = Geometry(10, 8, 400, 300);
  geometry.SetZoom(c.zoom);
  // Checked first, because the device points in the table are worked out from this offset. At 3x
  // it is (185, 138), and the picture covers columns 185 to 214.
  EXPECT_EQ(geometry.Offset(), (PixelPoint{200 - 5 * c.zoom, 150 - 4 * c.zoom}));
  EXPECT_EQ(geometry.PixelAt(c.device), c.pixel);
}

// The points sit on block borders. At 4x the picture starts at column 180, so 183 is still pixel
// 0, 184 is pixel 1, 219 is (219 - 180) / 4 = 9, and 220 is past the last of the 10 columns.
// Column 179 guards the other side: -1 / 4 truncates to 0 in C++, so a plain division would take
// it for pixel 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelUnderPoint,
    ::testing::Values(PixelCase{1, {195, 146}, PixelPoint{0, 0}}, PixelCase{1, {204, 153}, PixelPoint{9, 7}},
                      PixelCase{1, {194, 146}, std::nullopt}, PixelCase{1, {205, 150}, std::nullopt},
                      PixelCase{4, {180, 134}, PixelPoint{0, 0}}, PixelCase{4, {183, 137}, PixelPoint{0, 0}},
                      PixelCase{4, {184, 137}, PixelPoint{1, 0}}, PixelCase{4, {179, 134}, std::nullopt},
                      PixelCase{4, {219, 165}, PixelPoint{9, 7}}, PixelCase{4, {220, 165}, std::nullopt},
                      PixelCase{3, {185, 138}, PixelPoint{0, 0}}, PixelCase{3, {184, 138}, std::nullopt},
                      PixelCase{32, {40, 22}, PixelPoint{0, 0}}, PixelCase{32, {359, 277}, PixelPoint{9, 7}}),
    [](const auto& info) {
      const PixelCase& c = info.param;
      return "Zoom" + std::to_string(c.zoom) + "_at_" + test::SignedName(c.device.x) + "_" +
             test::SignedName(c.device.y);
    });

// The anchor is a device point in the pane, the place that must not shift when the zoom goes from
// one value to the other.
struct AnchorCase {
  int from, to;
  PixelPoint anchor;
};
class ZoomAtPoint : public ::testing::TestWithParam<AnchorCase> {};

// A picture much larger than the pane, so that the pan is never held back at an edge.
TEST_P(ZoomAtPoint, KeepsThePicturePixelUnderTheAnchor) {
  const AnchorCase& c = GetParam();
  ZoomGeometry geometry = Geometry(4000, 3000, 500, 300);
  // The starting zoom is set about the pane's centre, so the later change at the anchor is the
  // step under test.
  geometry.SetZoom(c.from, {250, 150});
  const std::optional<PixelPoint> before = geometry.PixelAt(c.anchor);
  // Without a pixel here the last comparison could hold between two empty values and prove
  // nothing.
  ASSERT_TRUE(before.has_value());
  geometry.SetZoom(c.to, c.anchor);
  EXPECT_EQ(geometry.Zoom(), c.to);
  EXPECT_FALSE(geometry.Fitting());
  EXPECT_EQ(geometry.PixelAt(c.anchor), before);
}

// The cases zoom in and out, by one level and by many, at corners and inside the pane. 7 is not
// one of the step levels, so the anchor has to hold from an in-between zoom too.
INSTANTIATE_TEST_SUITE_P(Cases, ZoomAtPoint,
                         ::testing::Values(AnchorCase{1, 2, {0, 0}}, AnchorCase{1, 32, {499, 299}},
                                           AnchorCase{2, 3, {123, 77}}, AnchorCase{3, 2, {123, 77}},
                                           AnchorCase{4, 1, {17, 290}}, AnchorCase{7, 8, {401, 5}},
                                           AnchorCase{32, 24, {250, 150}}, AnchorCase{12, 16, {3, 3}}),
                         [](const auto& info) {
                           const AnchorCase& c = info.param;
                           return std::to_string(c.from) + "_to_" + std::to_string(c.to) + "_at_" +
                                  test::SignedName(c.anchor.x) + "_" + test::SignedName(c.anchor.y);
                         });

// SetZoom brings a value outside the range to the nearer bound: 0 becomes 1 and 64 becomes 32.
TEST(ZoomAtPoint, StaysWithinOneToThirtyTwo) {
  ZoomGeometry geometry = Geometry(20, 20, 100, 100);
  geometry.SetZoom(0);
  EXPECT_EQ(geometry.Zoom(), 1);
  geometry.SetZoom(64);
  EXPECT_EQ(geometry.Zoom(), 32);
}

// The pan is in device pixels, and the offset is the one reached from (0, 0).
struct PanCase {
  int dx, dy;
  PixelPoint offset;
};
class Pan : public ::testing::TestWithParam<PanCase> {};

// A 100 x 50 picture at 4x (400 x 200 device pixels) in a 300 x 100 pane, starting at the
// top-left corner: it may move left by up to 100 and up by up to 100.
TEST_P(Pan, MovesThePictureAsFarAsItStillCoversThePane) {
  ZoomGeometry geometry = Geometry(100, 50, 300, 100);
  geometry.SetZoom(4);
  // A pan far beyond the limit stops at the edge, which gives the cases a known start at the
  // top-left corner whatever offset the zoom left.
  geometry.PanBy(1000, 1000);
  ASSERT_EQ(geometry.Offset(), (PixelPoint{0, 0}));
  geometry.PanBy(GetParam().dx, GetParam().dy);
  EXPECT_EQ(geometry.Offset(), GetParam().offset);
}

// The lowest offset is pane minus picture: 300 - 400 = -100 across and 100 - 200 = -100 down. A
// pan of -101 therefore ends at -100, and a positive one stays at 0. The axes are limited
// separately.
INSTANTIATE_TEST_SUITE_P(Cases, Pan,
                         ::testing::Values(PanCase{-30, -7, {-30, -7}}, PanCase{-100, -100, {-100, -100}},
                                           PanCase{-101, -500, {-100, -100}}, PanCase{5, 5, {0, 0}},
                                           PanCase{-3, 0, {-3, 0}}),
                         [](const auto& info) {
                           return "By_" + test::SignedName(info.param.dx) + "_" + test::SignedName(info.param.dy);
                         });

// The fit is 10x, at which the picture covers the 100 x 100 pane exactly. There is no room to pan,
// and a pan that moves nothing must not end fitting.
TEST(Pan, LeavesAPictureSmallerThanThePaneCentredAndFitting) {
  ZoomGeometry geometry = Geometry(10, 10, 100, 100);
  const PixelPoint centred = geometry.Offset();
  geometry.PanBy(7, -9);
  EXPECT_EQ(geometry.Offset(), centred);
  EXPECT_TRUE(geometry.Fitting());
}

// At zoom 1 the 400 x 300 picture is larger than the pane, so this pan really moves it, and that
// is what ends fitting.
TEST(Pan, ByHandEndsFitting) {
  ZoomGeometry geometry = Geometry(400, 300, 100, 100);
  ASSERT_TRUE(geometry.Fitting());
  geometry.PanBy(-10, 0);
  EXPECT_FALSE(geometry.Fitting());
  geometry.SetViewportSize(120, 100);
  EXPECT_EQ(geometry.Zoom(), 1);  // no new fit once panned
}

// While fitting, the zoom is worked out anew for the pane: 2 for 200 x 100, then min(400 / 100,
// 300 / 50) = 4 for 400 x 300.
TEST(Viewport, AFittingZoomFollowsThePaneAndAChosenOneKeepsTheCentre) {
  ZoomGeometry geometry = Geometry(100, 50, 200, 100);
  EXPECT_EQ(geometry.Zoom(), 2);
  geometry.SetViewportSize(400, 300);
  EXPECT_EQ(geometry.Zoom(), 4);

  geometry.SetZoom(8);  // 800 x 400 device pixels in 400 x 300
  const std::optional<PixelPoint> centre = geometry.PixelAt({200, 150});
  // The pane's middle moves from (200, 150) to (250, 160). The offset has to move along so that
  // the same picture pixel stays in the middle.
  geometry.SetViewportSize(500, 320);
  EXPECT_EQ(geometry.Zoom(), 8);
  EXPECT_EQ(geometry.PixelAt({250, 160}), centre);
}

// A zoom set by SetZoom outlives a change of picture size, where a fitting one would be chosen
// again.
TEST(Viewport, ANewPictureSizeKeepsTheChosenZoom) {
  ZoomGeometry geometry = Geometry(100, 50, 200, 100);
  geometry.SetZoom(6);
  geometry.SetPictureSize(101, 50);
  EXPECT_EQ(geometry.Zoom(), 6);
  EXPECT_EQ(geometry.PictureWidth(), 101);
}

// The span reads first column, end column, first row, end row, with the ends exclusive: {0, 50, 0,
// 40} is the whole 50 x 40 picture.
struct VisibleCase {
  int zoom;
  int panX, panY;
  PixelSpan span;
};
class Visible : public ::testing::TestWithParam<VisibleCase> {};

// A 50 x 40 picture in a 100 x 60 pane.
TEST_P(Visible, AreThePixelsWithADevicePixelInThePane) {
  const VisibleCase& c = GetParam();
  ZoomGeometry geometry = Geometry(50, 40, 100, 60);
  geometry.SetZoom(c.zoom, {0, 0});
  geometry.PanBy(c.panX, c.panY);
  EXPECT_EQ(geometry.VisiblePixels(), c.span);
}

// A pixel counts as soon as one of its device pixels shows, so the end is rounded up. At 3x, 100 /
// 3 gives 34 columns. Panned by -1, the pane's 60 rows reach device row 61 of the picture, and 61
// / 3 rounds up to 21. At -3 pixel 0 has left the pane and the span starts at 1. At 4x the far pan
// stops at (-100, -100), which is pixel 25 both ways.
INSTANTIATE_TEST_SUITE_P(Cases, Visible,
                         ::testing::Values(VisibleCase{1, 0, 0, {0, 50, 0, 40}},    // centred, all of it
                                           VisibleCase{2, 0, 0, {0, 50, 0, 30}},    // 100 x 80 in 100 x 60
                                           VisibleCase{3, 0, 0, {0, 34, 0, 20}},    // a third of a pixel shows
                                           VisibleCase{3, -1, -1, {0, 34, 0, 21}},  // moved by one device pixel
                                           VisibleCase{3, -2, 0, {0, 34, 0, 20}},
                                           VisibleCase{3, -3, 0, {1, 35, 0, 20}},  // a whole pixel further
                                           VisibleCase{4, -1000, -1000, {25, 50, 25, 40}}),
                         [](const auto& info) {
                           const VisibleCase& c = info.param;
                           return "Zoom" + std::to_string(c.zoom) + "_panned_" + test::SignedName(c.panX) + "_" +
                                  test::SignedName(c.panY);
                         });

// ---- The pixel read out by keyboard ------------------------------------------------------

struct StepCase {
  const char* name;
  int zoom, panX, panY;  // from the top-left corner at that zoom
  std::optional<PixelPoint> from;
  int dx, dy;
  std::optional<PixelPoint> expected;
};
class StepReadOut : public ::testing::TestWithParam<StepCase> {};

// A 50 x 40 picture in a 100 x 60 pane: Shift and an arrow move the pixel read out by one
// picture pixel, on the picture; the first press takes the pixel at the pane's centre.
TEST_P(StepReadOut, MovesOnePicturePixelAndStaysOnThePicture) {
  const StepCase& c = GetParam();
  ZoomGeometry geometry = Geometry(50, 40, 100, 60);
  geometry.SetZoom(c.zoom, {0, 0});
  // Goes to the top-left corner first, so that panX and panY count from there; a picture smaller
  // than the pane stays centred.
  geometry.PanBy(1000, 1000);
  geometry.PanBy(c.panX, c.panY);
  EXPECT_EQ(StepPixel(c.from, c.dx, c.dy, geometry), c.expected);
}

// The first press ignores its direction. At 1x the offset is (25, 10), so the pane's centre (50,
// 30) is pixel (25, 20); at 4x and offset (-100, -100) it is (150 / 4, 130 / 4) = (37, 32). Later
// presses add the step and then limit the result to 0..49 and 0..39, which also brings back a
// pixel that started off the picture.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepReadOut,
    ::testing::Values(StepCase{"FirstPressTakesTheCentre", 1, 0, 0, std::nullopt, 1, 0, PixelPoint{25, 20}},
                      StepCase{"FirstPressAtFourTimesPanned", 4, -1000, -1000, std::nullopt, 0, 1, PixelPoint{37, 32}},
                      StepCase{"Right", 1, 0, 0, PixelPoint{10, 10}, 1, 0, PixelPoint{11, 10}},
                      StepCase{"Up", 1, 0, 0, PixelPoint{10, 10}, 0, -1, PixelPoint{10, 9}},
                      StepCase{"KeptAtTheRightAndBottomEdges", 1, 0, 0, PixelPoint{49, 39}, 1, 1, PixelPoint{49, 39}},
                      StepCase{"KeptAtTheLeftAndTopEdges", 1, 0, 0, PixelPoint{0, 0}, -1, -1, PixelPoint{0, 0}},
                      StepCase{"APixelOffThePictureComesBackOnIt", 1, 0, 0, PixelPoint{80, -5}, 0, 0,
                               PixelPoint{49, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds for a first press and for a pixel left over from an earlier picture: limiting to an empty
// range must not invent a pixel.
TEST(StepReadOut, WithoutAPictureThereIsNoPixel) {
  EXPECT_EQ(StepPixel(std::nullopt, 1, 0, Geometry(0, 0, 100, 60)), std::nullopt);
  EXPECT_EQ(StepPixel(PixelPoint{3, 3}, 1, 0, Geometry(0, 0, 100, 60)), std::nullopt);
}

// At 4x from the top-left corner the pane shows pixels 0..24 across and 0..14 down.
TEST(StepReadOut, PansJustEnoughToKeepThePixelInSight) {
  ZoomGeometry geometry = Geometry(50, 40, 100, 60);
  geometry.SetZoom(4, {0, 0});
  geometry.PanBy(1000, 1000);
  ASSERT_EQ(geometry.Offset(), (PixelPoint{0, 0}));
  EXPECT_EQ(PanToShow({10, 5}, geometry), (PixelPoint{0, 0}));
  EXPECT_EQ(PanToShow({24, 14}, geometry), (PixelPoint{0, 0}));
  // Pixel 25 covers device columns 100 to 103, just past the 100 wide pane, so a pan of -4 brings
  // its last column in. The row is already in sight and stays put.
  EXPECT_EQ(PanToShow({25, 5}, geometry), (PixelPoint{-4, 0}));
  EXPECT_EQ(PanToShow({30, 20}, geometry), (PixelPoint{-24, -24}));
  geometry.PanBy(-1000, -1000);
  // From the bottom-right corner the offset is (-100, -100), so the pan back to pixel (0, 0) is
  // positive.
  EXPECT_EQ(PanToShow({0, 0}, geometry), (PixelPoint{100, 100}));
  geometry.SetZoom(32, {0, 0});
  geometry.PanBy(1000, 1000);
  // At 32x pixel (3, 2) ends at device (128, 96). The pane ends at (100, 60), which leaves -28 and
  // -36.
  EXPECT_EQ(PanToShow({3, 2}, geometry), (PixelPoint{-28, -36}));
  // A pixel larger than the pane: its top-left corner shows.
  ZoomGeometry small = Geometry(50, 40, 20, 20);
  small.SetZoom(32, {0, 0});
  small.PanBy(1000, 1000);
  // A 32 pixel block cannot fit in 20. Aligning its far edge would hide its start, so the pan
  // brings its corner at (96, 64) to (0, 0).
  EXPECT_EQ(PanToShow({3, 2}, small), (PixelPoint{-96, -64}));
}

}  // namespace
}  // namespace velmora::app
