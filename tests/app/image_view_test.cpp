/*
 * Exercises the path from a decoded bitmap to pixels on the screen: conversion to QImage, the
 * whole number of device pixels given to a picture pixel, and the view that loads and draws a
 * file. The first two are plain functions checked from tables of cases. The view tests share a
 * fixture that writes a 9 by 7 PNG into a temporary folder and places an empty view in a parent
 * widget; a test loads that file before it looks at size, contents or drawing.
 */
#include "image.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "support/test_support.h"
#include "window_fixtures.h"

namespace velmora::app {
namespace {

using graphics::TBitmap;
using graphics::TPixelFormat;
namespace msg = graphics::msg;

// bytesPerPixel is the step between neighbouring pixels when the test fills a row, so it has to
// agree with format; a wrong value would write to the wrong places or past the row.
struct ConversionCase {
  TPixelFormat format;
  int bytesPerPixel;
};
class Conversion : public ::testing::TestWithParam<ConversionCase> {};

// Pixels go in as blue, green, red, so qRgb(250, 128, 7) is stored as 7, 128, 250. The six colours
// all differ, so swapped channels, rows or columns each show up as a mismatch.
TEST_P(Conversion, EveryPixelKeepsItsColour) {
  const int width = 3, height = 2;
  const QRgb colours[height][width] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                       {qRgb(1, 2, 3), qRgb(250, 128, 7), qRgb(255, 255, 255)}};
  TBitmap bitmap;
  bitmap.AllocateUninitialised(width, height, GetParam().format);
  for (int y = 0; y < height; ++y) {
    // Each row is asked for separately, so the test need not know how rows are padded or in which
    // order they lie in memory.
    auto row = bitmap.MutableRow(y);
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = row.data() + x * GetParam().bytesPerPixel;
      p[0] = static_cast<std::uint8_t>(qBlue(colours[y][x]));
      p[1] = static_cast<std::uint8_t>(qGreen(colours[y][x]));
      p[2] = static_cast<std::uint8_t>(qRed(colours[y][x]));
      // qRgb gives an alpha of 255 and pixel() returns alpha too, so the comparison holds only if
      // the conversion ignores this zero byte and yields opaque pixels.
      if (GetParam().bytesPerPixel == 4) p[3] = 0;
    }
  }
  const QImage image = ToQImage(bitmap);
  ASSERT_EQ(image.size(), QSize(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) EXPECT_EQ(image.pixel(x, y), colours[y][x]) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Conversion,
                         ::testing::Values(ConversionCase{TPixelFormat::pf24bit, 3},
                                           ConversionCase{TPixelFormat::pf32bit, 4},
                                           ConversionCase{TPixelFormat::pfDevice, 4}),
                         [](const auto& info) { return test::PixelFormatName(info.param.format); });

TEST(Conversion, APictureWithoutPixelsGivesAnEmptyImage) { EXPECT_TRUE(ToQImage(TBitmap()).isNull()); }

struct RatioCase {
  qreal ratio;
  int devicePixels;
};
class WholeDevicePixels : public ::testing::TestWithParam<RatioCase> {};

TEST_P(WholeDevicePixels, NeverMoreThanTheScreenGives) {
  EXPECT_EQ(DevicePixelsPerPicturePixel(GetParam().ratio), GetParam().devicePixels);
}

INSTANTIATE_TEST_SUITE_P(Screens, WholeDevicePixels,
                         ::testing::Values(RatioCase{1.0, 1}, RatioCase{1.25, 1}, RatioCase{1.5, 1}, RatioCase{1.75, 1},
                                           RatioCase{2.0, 2}, RatioCase{2.5, 2}, RatioCase{3.0, 3}, RatioCase{0.5, 1}),
                         [](const auto& info) {
                           // Test names may hold no dot, so the ratio is written in percent: 1.25
                           // becomes Ratio125Percent. Adding 0.5 rounds to nearest, because the
                           // cast alone cuts off.
                           return "Ratio" + std::to_string(static_cast<int>(info.param.ratio * 100 + 0.5)) + "Percent";
                         });

class View : public ::testing::Test {
 protected:
  void SetUp() override {
    // 220 by 220 is far from the picture's 9 by 7, so a load that failed to resize the view would
    // be noticed, as would one that moved its corner.
    view.setGeometry(30, 40, 220, 220);
    picture = dir.File("picture.png");
    test::WritePng(picture, 9, 7, test::FineColumns);
  }
  // Must stay declared before view. Members are destroyed in reverse order, so the view goes first
  // and detaches itself; the other way round the parent would try to delete a child that is not on
  // the heap.
  QWidget parent;
  TImage view{&parent};
  test::TempDir dir;
  std::string picture;
};

TEST_F(View, IsEmptyUntilAPictureIsLoaded) { EXPECT_TRUE(view.Picture().isNull()); }

TEST_F(View, TakesThePictureAndItsSizeAndKeepsItsCorner) {
  view.LoadFromFile(picture);
  EXPECT_EQ(view.Picture(), test::ReadPng(picture));
  EXPECT_EQ(view.pos(), QPoint(30, 40));
  // The side of a picture pixel in logical pixels. At ratio 1.5 it is 1 / 1.5, so 9 becomes 6 and
  // 7 becomes 4.67, rounded up to 5. Taking off 1e-6 keeps a rounding error just above 6 from
  // becoming 7.
  const qreal scale = DevicePixelsPerPicturePixel(view.devicePixelRatioF()) / view.devicePixelRatioF();
  EXPECT_EQ(view.size(), QSize(int(std::ceil(9 * scale - 1e-6)), int(std::ceil(7 * scale - 1e-6))));
}

struct FailedLoadCase {
  // An empty name stands for an empty path, not for a file in the temporary folder.
  const char* name;
  std::optional<std::vector<std::uint8_t>> contents;  // nullopt: no such file
  const char* message;                                // nullptr: any message
};
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Adds only the parameter interface, because View already derives from testing::Test and
// TestWithParam would bring in a second copy of that base.
class FailedLoad : public View, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(FailedLoad, KeepsWhatTheViewShowed) {
  // A good picture comes first, so that the failing load has something it could spoil.
  view.LoadFromFile(picture);
  const QImage before = view.Picture();
  const QSize sizeBefore = view.size();
  const FailedLoadCase& c = GetParam();
  const std::string path = *c.name == '\0' ? std::string() : dir.File(c.name);
  // Without contents the file is not created, which is how missing.png comes to be missing.
  if (c.contents) test::WriteBytes(path, *c.contents);
  try {
    view.LoadFromFile(path);
    FAIL() << "loaded " << path;
  } catch (const graphics::PictureError& error) {
    if (c.message != nullptr) EXPECT_STREQ(error.what(), c.message);
  }
  EXPECT_EQ(view.Picture(), before);
  EXPECT_EQ(view.size(), sizeBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedLoad,
    ::testing::Values(FailedLoadCase{"", std::nullopt, "Unknown picture file extension (.)"},
                      FailedLoadCase{"notes.txt", Bytes("text"), "Unknown picture file extension (.txt)"},
                      FailedLoadCase{"missing.png", std::nullopt, nullptr},
                      FailedLoadCase{"garbage.png", Bytes("not a picture, just some text"), msg::kPngInvalidHeader},
                      FailedLoadCase{"truncated.png", test::PngEndingAfterHeader(), msg::kPngUnexpectedEnd}),
    [](const auto& info) {
      // gtest needs a non-empty name for each case, so the empty path gets one of its own.
      return *info.param.name == '\0' ? std::string("EmptyPath") : test::CaseName(info.param.name);
    });

// On a screen scaled above 96 dpi every picture pixel must cover whole device pixels, all of
// the same colour: no smoothing, no uneven columns. Run with QT_SCALE_FACTOR set as well.
TEST_F(View, DrawsEveryPicturePixelAsWholeDevicePixels) {
  // With the variable set, the expected ratio comes from outside Qt's widgets, so the test also
  // proves that the scale really took effect.
  const qreal expectedRatio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                  ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                  : view.devicePixelRatioF();
  view.LoadFromFile(picture);
  const QPixmap grabbed = view.grab();
  ASSERT_DOUBLE_EQ(grabbed.devicePixelRatio(), expectedRatio);
  const int k = DevicePixelsPerPicturePixel(grabbed.devicePixelRatio());
  const QImage device = grabbed.toImage();
  const QImage& source = view.Picture();
  // The grab may be larger than the picture needs, since the logical size is rounded up: at ratio
  // 1.5, 7 rows need 7 device pixels but 5 logical ones cover 7.5. Only the part the picture
  // covers is compared.
  ASSERT_GE(device.width(), source.width() * k);
  ASSERT_GE(device.height(), source.height() * k);
  for (int y = 0; y < source.height() * k; ++y) {
    for (int x = 0; x < source.width() * k; ++x) {
      // Integer division maps each block of k by k device pixels to one picture pixel: with k = 2,
      // columns 4 and 5 both belong to column 2. The mask leaves alpha out.
      ASSERT_EQ(device.pixel(x, y) & 0xFFFFFF, source.pixel(x / k, y / k) & 0xFFFFFF) << x << "," << y;
    }
  }
}

// A window moved to a screen of another pixel ratio: the view takes the logical size that
// gives every picture pixel whole device pixels there. Qt tells a widget of the move only
// through a private event before 6.6; the view listens to its window's screenChanged. Runs
// in app.view_two_screens, on an offscreen platform with screens of ratio 1 and 1.5.
TEST_F(View, FollowsItsWindowToAScreenOfAnotherPixelRatio) {
  if (!qEnvironmentVariable("QT_QPA_PLATFORM").contains(QStringLiteral("configfile"))) {
    GTEST_SKIP() << "needs the two-screen platform of app.view_two_screens";
  }
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  ASSERT_DOUBLE_EQ(screens[0]->devicePixelRatio(), 1.0);
  ASSERT_DOUBLE_EQ(screens[1]->devicePixelRatio(), 1.5);
  // The parent has no windowHandle() until its native window exists, so it must be shown before it
  // can be moved between screens.
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  parent.windowHandle()->setScreen(screens[0]);
  view.LoadFromFile(picture);
  ASSERT_EQ(view.size(), QSize(9, 7));

  // Nothing is loaded again from here on, so a new size can come only from the change of screen.
  parent.windowHandle()->setScreen(screens[1]);
  ASSERT_DOUBLE_EQ(view.devicePixelRatioF(), 1.5);
  EXPECT_EQ(view.size(), QSize(6, 5));  // 9 and 7 device pixels are 6 and 4.67 logical ones
  // Going back must give exactly 9 by 7. Scaling the rounded 6 by 5 up again would give a height
  // of 7.5, so the size has to be worked out from the picture each time.
  parent.windowHandle()->setScreen(screens[0]);
  EXPECT_EQ(view.size(), QSize(9, 7));
}

}  // namespace
}  // namespace velmora::app
