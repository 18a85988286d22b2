/*
 * Drives the comparison window and its parts as a user would and checks what they show. The parts
 * are tried alone on small hand-made pictures or values whose results can be worked out by hand.
 * The window tests make real thumbnail files in a temporary folder, and take the expected pixels
 * from those files read back and the expected figures from a second measurement made in the test.
 * Their usual order is to write a source, call Compare, call ShowAndMeasure, act, wait for the
 * window to settle and then check; looking before the wait would catch the window while it is
 * still measuring.
 */
#include "compare_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>

#include "chart_ticks.h"
#include "compare/enlargement.h"
#include "compare/heat_color.h"
#include "compare/method_facts.h"
#include "compare/size_sweep.h"
#include "compare/thumbnail_quality.h"
#include "compare_texts.h"
#include "difference_pane.h"
#include "flicker_pane.h"
#include "graphics/core/picture_error.h"
#include "heat_legend.h"
#include "picture_notes_text.h"
#include "picture_view.h"
#include "pixel_read_out.h"
#include "shared_zoom.h"
#include "support/gif_builder.h"
#include "support/test_support.h"
#include "sweep_chart.h"
#include "sweep_pane.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail.h"
#include "thumbnail_pane.h"
#include "verdict.h"
#include "window_fixtures.h"
#include "wrapped_text.h"

namespace velmora::app {
namespace {

// The text constants are plain char strings holding UTF-8. Decoded here, they compare equal to
// what the labels hold, and callers can fill their placeholders with arg.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A new QImage holds undefined pixels until it is filled. With one format throughout, two pictures
// of the same size and colour compare equal as whole images.
QImage Filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// ---- The read-out -------------------------------------------------------------------------

struct ReadOutCase {
  // Written as words for the failure message; test::CaseName makes a valid test name of it.
  const char* name;
  // No value means that the pointer is over no pixel, which must give the hint.
  std::optional<PixelPoint> pixel;
  bool withReferences;
  // Decides between one shared reference and a separate one for each method in the expected text.
  // It counts only where withReferences is set.
  bool referencesDiffer;
  const char* expected;
};
class ReadOut : public ::testing::TestWithParam<ReadOutCase> {};

// The stretched thumbnail is 3 x 2, the smooth one 3 x 3 (a pixel taller).
TEST_P(ReadOut, NamesThePixelAndItsColourInEveryPicture) {
  const ReadOutCase& c = GetParam();
  ReadOutPictures pictures;
  // Every picture gets its own colour, so a number read from the wrong one shows up. The single
  // odd pixel at (2, 1) also catches swapped coordinates, since the picture has no row 2.
  pictures.stretched = Filled(3, 2, qRgb(255, 255, 255));
  pictures.stretched.setPixel(2, 1, qRgb(1, 2, 3));
  pictures.smooth = Filled(3, 3, qRgb(250, 248, 251));
  // Otherwise both references stay null images, and the text must not mention a reference at all.
  if (c.withReferences) {
    pictures.stretchedReference = Filled(3, 2, qRgb(7, 8, 9));
    pictures.smoothReference = Filled(3, 3, qRgb(251, 249, 250));
    pictures.referencesDiffer = c.referencesDiffer;
  }
  EXPECT_EQ(PixelReadOut(c.pixel, pictures), QString::fromUtf8(c.expected)) << c.name;
}

// At (0, 2) the stretched picture, two rows high, has no pixel and gives a dash, while the smooth
// one still has its third row. With a single reference the numbers are those of the smooth one,
// 251 249 250, although the stretched reference holds 7 8 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOut,
    ::testing::Values(
        ReadOutCase{"nothing under the pointer", std::nullopt, true, false, text::kReadOutHint},
        ReadOutCase{"both thumbnails", PixelPoint{2, 1}, false, false,
                    "x 2, y 1 \u00b7 StretchDraw 1 2 3 \u00b7 ScaleImage 250 248 251"},
        ReadOutCase{"the row only the smooth one has", PixelPoint{0, 2}, false, false,
                    "x 0, y 2 \u00b7 StretchDraw \u2013 \u00b7 ScaleImage 250 248 251"},
        ReadOutCase{
            "one reference", PixelPoint{0, 0}, true, false,
            "x 0, y 0 \u00b7 StretchDraw 255 255 255 \u00b7 ScaleImage 250 248 251 \u00b7 Reference 251 249 250"},
        ReadOutCase{"two references", PixelPoint{1, 1}, true, true,
                    "x 1, y 1 \u00b7 StretchDraw 255 255 255 \u00b7 ScaleImage 250 248 251 \u00b7 Reference for "
                    "StretchDraw 7 8 9 \u00b7 Reference for ScaleImage 251 249 250"}),
    [](const auto& info) { return test::CaseName(info.param.name); });

// ---- The difference pane ------------------------------------------------------------------

compare::RgbImage Rgb(int width, int height, std::initializer_list<std::uint8_t> bytes) {
  // The bytes run row by row, three for each pixel. Assigning them replaces the buffer together
  // with its length, so the list must hold width x height x 3 values: 18 for a 3 x 2 picture.
  compare::RgbImage image = compare::MakeRgbImage(width, height);
  image.rgb.assign(bytes);
  return image;
}

TEST(DifferencePane, MapsTheLargestChannelDifferenceOverTheCommonAreaAndCountsTheShareAboveTheThreshold) {
  // Declared before the pane, which is given its address, so that it is destroyed after the pane.
  SharedZoom zoom;
  DifferencePane pane(&zoom, nullptr);
  // 3 x 2 against 2 x 2: the common area is 2 x 2.
  const compare::RgbImage stretched = Rgb(3, 2,
                                          {10, 10, 10, 0, 0, 0, 99, 99, 99,  //
                                           200, 100, 50, 255, 255, 255, 1, 1, 1});
  // The second row begins at byte 6 here but at byte 9 in the wider picture. A map that used one
  // row length for both would compare the wrong pixels from the second row on.
  const compare::RgbImage smooth = Rgb(2, 2,
                                       {10, 10, 10, 3, 1, 2,  //
                                        190, 130, 51, 0, 255, 255});
  pane.SetThumbnails(stretched, smooth);
  ASSERT_TRUE(pane.Map().has_value());
  const compare::DifferenceMap& map = *pane.Map();
  ASSERT_EQ(map.Width(), 2);
  ASSERT_EQ(map.Height(), 2);
  // The largest of the three channel differences counts, not their sum. At (0, 1) the channels
  // differ by 10, 30 and 1, which gives 30; at (1, 0) by 3, 1 and 2, which gives 3.
  EXPECT_EQ(map.At(0, 0), 0);
  EXPECT_EQ(map.At(1, 0), 3);
  EXPECT_EQ(map.At(0, 1), 30);
  EXPECT_EQ(map.At(1, 1), 255);

  const QImage shown = pane.View()->Picture();
  ASSERT_EQ(shown.size(), QSize(2, 2));
  for (auto [x, y, difference] :
       {std::tuple{0, 0, 0}, std::tuple{1, 0, 3}, std::tuple{0, 1, 30}, std::tuple{1, 1, 255}}) {
    const auto rgb = compare::HeatColor(static_cast<std::uint8_t>(difference));
    // The mask drops the alpha byte, so only the colour is compared, whatever the picture's format
    // puts there.
    EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, qRgb(rgb[0], rgb[1], rgb[2]) & 0xFFFFFF) << x << "," << y;
  }

  EXPECT_EQ(pane.SidesLabel()->text(), QStringLiteral("StretchDraw \u2194 ScaleImage"));
  // The share counts differences strictly above the threshold, so the one identical pixel stays
  // out even at 0.
  EXPECT_EQ(pane.ShareText(), QStringLiteral("75.0 %"));  // above 0: three of four
  EXPECT_EQ(ShareToolTip(*pane.Map(), 0), QStringLiteral("75.0 % of the 4 pixels the two pictures have in common"));
  EXPECT_EQ(pane.LargestText(), QStringLiteral("largest difference: 255 of 255"));
  // Set through the spin box, so its connection to the pane is tried as well; further down
  // SetThreshold takes the direct way. At 3 the pixel that differs by exactly 3 no longer counts,
  // which leaves 30 and 255: two of four.
  pane.ThresholdChoice()->setValue(3);  // as the user sets it
  EXPECT_EQ(pane.ShareText(), QStringLiteral("50.0 %"));
  // The map marks which pixels pass: the others dimmed.
  const QImage marked = pane.View()->Picture();
  for (auto [x, y, difference] :
       {std::tuple{0, 0, 0}, std::tuple{1, 0, 3}, std::tuple{0, 1, 30}, std::tuple{1, 1, 255}}) {
    const auto rgb = difference > 3 ? compare::HeatColor(static_cast<std::uint8_t>(difference))
                                    : compare::DimmedHeatColor(static_cast<std::uint8_t>(difference));
    EXPECT_EQ(marked.pixel(x, y) & 0xFFFFFF, qRgb(rgb[0], rgb[1], rgb[2]) & 0xFFFFFF) << x << "," << y;
  }
  // If the dimmed and the full colour were the same here, the loop above could not tell a marked
  // pixel from an unmarked one.
  EXPECT_NE(compare::DimmedHeatColor(3), compare::HeatColor(3));
  EXPECT_EQ(pane.Legend()->Threshold(), 3);
  // Again the equal value drops out: of 0, 3, 30 and 255 only 255 is above 30, one pixel in four.
  pane.SetThreshold(30);
  EXPECT_EQ(pane.ShareText(), QStringLiteral("25.0 %"));
}

// Each method against its own reference, once there is one; the caption names the two sides.
TEST(DifferencePane, ComparesAMethodWithItsReferenceWhenAskedAndSaysSo) {
  using Sides = DifferencePane::Sides;
  SharedZoom zoom;
  DifferencePane pane(&zoom, nullptr);
  // The numbers are chosen so that the largest difference tells which two pictures are compared:
  // 10 between the thumbnails, and further down 3 between ScaleImage and its reference and 40
  // between StretchDraw and its own.
  const compare::RgbImage stretched = Rgb(2, 1, {0, 0, 0, 100, 100, 100});
  const compare::RgbImage smooth = Rgb(2, 1, {10, 10, 10, 90, 90, 90});
  pane.SetThumbnails(stretched, smooth);
  // The request is made before it can be met and must be remembered. When the references arrive
  // below, the pane goes over to them without being asked a second time.
  pane.Compare(Sides::ScaleImageAndReference);
  // No reference yet: the thumbnails stay compared, and the caption says so.
  EXPECT_EQ(pane.Compared(), Sides::StretchDrawAndScaleImage);
  EXPECT_EQ(pane.Map()->Max(), 10);

  // The smooth side differs from its reference only in the first pixel, 10 against 13, and the
  // stretched side only in the second, 100 against 140. A mix-up of the two references would
  // change both maps.
  pane.SetReferences(Rgb(2, 1, {0, 0, 0, 140, 140, 140}), Rgb(2, 1, {13, 13, 13, 90, 90, 90}));
  EXPECT_EQ(pane.Compared(), Sides::ScaleImageAndReference);
  EXPECT_EQ(pane.SidesLabel()->text(), QStringLiteral("ScaleImage \u2194 reference"));
  EXPECT_EQ(pane.Map()->At(0, 0), 3);
  EXPECT_EQ(pane.Map()->At(1, 0), 0);
  EXPECT_EQ(pane.LargestText(), QStringLiteral("largest difference: 3 of 255"));
  pane.Compare(Sides::StretchDrawAndReference);
  EXPECT_EQ(pane.SidesLabel()->text(), QStringLiteral("StretchDraw \u2194 reference"));
  EXPECT_EQ(pane.Map()->Max(), 40);
  // The first pixel equals its reference and the second is 40 away, so one of two lies above the
  // threshold, which is still 0.
  EXPECT_EQ(pane.ShareText(), QStringLiteral("50.0 %"));
  // New thumbnails drop the old references: the thumbnails are compared until new ones come.
  pane.SetThumbnails(stretched, smooth);
  EXPECT_EQ(pane.Compared(), Sides::StretchDrawAndScaleImage);
  EXPECT_EQ(pane.SidesLabel()->text(), QStringLiteral("StretchDraw \u2194 ScaleImage"));
}

// ---- The flicker pane ---------------------------------------------------------------------

class Flicker : public ::testing::Test {
 protected:
  // Gives each test a pane that already holds both thumbnails but no references. The pane is sized
  // here without being shown; a test that looks at screen pixels must show it itself.
  void SetUp() override {
    pane.resize(300, 200);
    pane.SetThumbnails(stretched, smooth);
  }
  QString Shown() const { return pane.ShownName(); }
  const QImage& OnScreen() const { return pane.View()->Picture(); }

  // Stands before the pane because members are built in this order and destroyed in reverse: the
  // pane takes the address in its constructor and must be gone before the zoom is.
  SharedZoom zoom;
  FlickerPane pane{&zoom, nullptr};
  // Red against blue tells the two apart at once, and the smooth one is a row taller, as real
  // thumbnails of one source can be.
  QImage stretched = Filled(4, 3, qRgb(255, 0, 0));
  QImage smooth = Filled(4, 4, qRgb(0, 0, 255));
};

TEST_F(Flicker, ShowsTheOtherThumbnailWhileHeldAndSaysWhichInALargeLabel) {
  EXPECT_EQ(Shown(), Text(text::kStretchDraw));
  EXPECT_EQ(OnScreen(), stretched);
  EXPECT_GE(pane.ShownLabel()->font().pixelSize(), 2 * 11);  // large: twice the form's text or more
  // Holding shows the other picture of the pair only until it is let go, while Toggle changes
  // which one is shown at rest. The two combine: after one Toggle ScaleImage is at rest, so
  // holding then brings StretchDraw back.
  pane.Hold(true);
  EXPECT_EQ(Shown(), Text(text::kScaleImage));
  EXPECT_EQ(OnScreen(), smooth);
  pane.Hold(false);
  EXPECT_EQ(Shown(), Text(text::kStretchDraw));
  pane.Toggle();
  EXPECT_EQ(Shown(), Text(text::kScaleImage));
  pane.Hold(true);  // held after a swap: the first one again
  EXPECT_EQ(Shown(), Text(text::kStretchDraw));
  EXPECT_EQ(OnScreen(), stretched);
}

TEST_F(Flicker, OffersTheReferenceAsTheThirdPictureOnceItIsThere) {
  // The list's rows are switched on and off one by one in its model, so the item flags have to be
  // asked; the combo box itself stays enabled throughout.
  auto* model = pane.PairChoice()->model();
  const auto enabled = [model](int row) { return bool(model->flags(model->index(row, 0)) & Qt::ItemIsEnabled); };
  // Rows 1 and 2 are the pairs with a reference. Neither can be chosen until the references are
  // set.
  EXPECT_FALSE(enabled(1));
  EXPECT_FALSE(enabled(2));
  // Two different greys show whether each method is paired with its own reference: 9 belongs to
  // StretchDraw and 8 to ScaleImage.
  const QImage stretchedReference = Filled(4, 3, qRgb(9, 9, 9)), smoothReference = Filled(4, 4, qRgb(8, 8, 8));
  pane.SetReferences(stretchedReference, smoothReference);
  EXPECT_TRUE(enabled(1));
  EXPECT_TRUE(enabled(2));
  pane.SetPair(FlickerPane::Pair::ScaleImageAndReference);
  EXPECT_EQ(Shown(), Text(text::kScaleImage));
  pane.Toggle();
  EXPECT_EQ(Shown(), Text(text::kReference));
  EXPECT_EQ(OnScreen(), smoothReference);
  // The pane was left toggled to the reference. Had that state carried over, the new pair would
  // open on its second picture.
  pane.SetPair(FlickerPane::Pair::StretchDrawAndReference);  // a new pair starts at its first
  EXPECT_EQ(Shown(), Text(text::kStretchDraw));
  pane.Hold(true);
  EXPECT_EQ(OnScreen(), stretchedReference);
}

// Swapping must not move the picture: the same device pixels show the same picture pixel of
// the other thumbnail, and the label's height does not change with its text.
TEST_F(Flicker, SwappingNeverMovesThePicture) {
  QImage left(6, 5, QImage::Format_RGB32), right(6, 4, QImage::Format_RGB32);  // a pixel apart
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Each pixel's colour gives its own position, so a shift by a single pixel is noticed. The
      // largest values are 40 x 5 and 50 x 4, both 200, and fit in a byte. The other picture
      // carries the same numbers in other channels, so no colour of one can pass for the other.
      left.setPixel(x, y, qRgb(40 * x, 50 * y, 7));
      if (y < 4) right.setPixel(x, y, qRgb(7, 40 * x, 50 * y));
    }
  }
  pane.SetThumbnails(left, right);
  // The taller of the two pictures sets the shared size, so both are laid out on the same 6 x 5
  // area.
  zoom.SetPictureSize(6, 5);
  pane.show();
  // The layout is settled only once the window is on screen. A geometry noted earlier could change
  // for reasons that have nothing to do with the swap.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  zoom.SetZoom(5);
  const QRect viewBefore = pane.View()->geometry();
  const QImage before = pane.View()->grab().toImage();
  pane.Toggle();
  ASSERT_EQ(Shown(), Text(text::kScaleImage));
  EXPECT_EQ(pane.View()->geometry(), viewBefore);
  const QImage after = pane.View()->grab().toImage();
  // One geometry serves both grabs: the swap must not have altered it, so each screen pixel maps
  // to the same picture pixel before and after.
  const ZoomGeometry& geometry = zoom.Geometry();
  int compared = 0;
  for (int y = 0; y < geometry.ViewportHeight(); ++y) {
    for (int x = 0; x < geometry.ViewportWidth(); ++x) {
      const std::optional<PixelPoint> pixel = geometry.PixelAt({x, y});
      // Skips the screen around the picture, and row 4, which only the first picture has.
      if (!pixel || pixel->y >= 4) continue;
      ASSERT_EQ(before.pixel(x, y) & 0xFFFFFF, left.pixel(pixel->x, pixel->y) & 0xFFFFFF) << x << "," << y;
      ASSERT_EQ(after.pixel(x, y) & 0xFFFFFF, right.pixel(pixel->x, pixel->y) & 0xFFFFFF) << x << "," << y;
      ++compared;
    }
  }
  // Shows that the loop really compared something: 6 x 4 shared pixels, each drawn as 5 x 5 screen
  // pixels at zoom 5, make 600. It also proves that the whole shared area was in view.
  EXPECT_EQ(compared, 6 * 4 * 25);
}

// ---- The window ---------------------------------------------------------------------------

struct Thumbnails {
  // What the window is given to show: the source, the size and the paths of the two files.
  Comparison comparison;
  // These give the tests pixels that do not depend on how the window loads the files.
  QImage smooth, stretched;  // read with libpng, the oracle
};

class Window : public ::testing::Test {
 protected:
  // Makes both thumbnails of a picture with the real routines, as the main window does.
  Thumbnails Compare(const std::string& source, int size = 200) {
    // The smooth and the stretched file both exist on disk when this returns, and the images are
    // read back from the very paths the window will open.
    Thumbnails made;
    made.comparison.sourcePicture = QString::fromStdString(source);
    made.comparison.thumbSize = size;
    made.comparison.smoothPath = thumbnail::MakeThumbScaleImage(source, size);
    made.comparison.stretchedPath = thumbnail::MakeThumbStretchDraw(source, size);
    made.smooth = test::ReadPng(made.comparison.smoothPath);
    made.stretched = test::ReadPng(made.comparison.stretchedPath);
    return made;
  }

  void ShowAndMeasure(const Comparison& comparison) {
    // Returns once the window is on screen and the figures have been worked out, so labels and
    // references can be checked straight away. It waits until measuring ends, so it is no use to a
    // test that holds the measurement back. A failed ASSERT in here leaves only this helper; the
    // calling test goes on.
    window.ShowComparison(comparison);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::WaitUntil([this] { return !window.MeasuringFigures(); }));
  }

  // Declared before the window, so the folder and its files outlast the window when the fixture is
  // taken down.
  test::TempDir dir;
  // The second argument is the program name that closes every window title.
  CompareWindow window{nullptr, QStringLiteral("Velmora")};
};

TEST_F(Window, IsTitledAfterTheSourceItsSizeAndTheThumbnailSize) {
  const std::string source = dir.File("landscape.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source, 150);
  ShowAndMeasure(made.comparison);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("landscape.png \u2014 300\u00d7202 \u2014 150 px \u2014 Velmora"));
  EXPECT_EQ(window.InfoLine()->text(), QStringLiteral("landscape.png \u00b7 PNG \u00b7 300 \u00d7 202 px"));
  // A source whose size is not known is given as an empty QSize and shows as question marks. The
  // folder is dropped from the name here as well.
  EXPECT_EQ(CompareWindowTitle(QStringLiteral("/a/b.jpg"), QSize(), 50, QStringLiteral("Velmora")),
            QStringLiteral("b.jpg \u2014 ?\u00d7? \u2014 50 px \u2014 Velmora"));
}

// The figures of an enlargement judge another job than a reduction's: the line says so, with
// the factor rounded as the tool and the report round it (200 over 64 is 3.125).
TEST_F(Window, InformationLineSaysWhenTheThumbnailsEnlargeAndByWhatFactor) {
  const std::string source = dir.File("small.png");
  test::WritePng(source, 64, 40, test::FineColumns);
  const Thumbnails made = Compare(source, 200);
  ShowAndMeasure(made.comparison);
  // The expected factor comes from the shared ScaleText, which ties the window to the tool's
  // rounding but would follow any change in it.
  EXPECT_EQ(window.InfoLine()->text(),
            QStringLiteral("small.png \u00b7 PNG \u00b7 64 \u00d7 40 px \u00b7 enlarged %1\u00d7")
                .arg(QString::fromStdString(compare::ScaleText(64, 40, 200))));
  // Pins the rounded number itself: 3.125 must read 3.13, whatever the helper above returns.
  EXPECT_TRUE(window.InfoLine()->text().endsWith(QStringLiteral("enlarged 3.13\u00d7")));
}

struct VerdictCase {
  const char* name;
  // The sizes choose the opening word: 300 x 200 to 150 x 100 is a reduction, 40 x 30 to 150 x 113
  // an enlargement, and equal sizes are kept.
  int sourceWidth, sourceHeight, thumbWidth, thumbHeight;
  double smoothSsim, stretchedSsim;
  const char* text;
};

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

// The window's line is the tool's sentence for one picture: by more than the margin, or equal.
TEST_P(Verdict, NamesTheCloserMethodByMoreThanTheMargin) {
  const VerdictCase& c = GetParam();
  // Only what the sentence needs is filled in. Just the smooth side gets a thumbnail, so the size
  // that tells a reduction from an enlargement has to come from there.
  compare::QualityReport report;
  report.sourceWidth = c.sourceWidth;
  report.sourceHeight = c.sourceHeight;
  report.smooth.thumbnail = compare::MakeRgbImage(c.thumbWidth, c.thumbHeight);
  report.smooth.ssim = c.smoothSsim;
  report.stretched.ssim = c.stretchedSsim;
  // Worked through: 0.98213 - 0.6171 is 0.36503 and reads 0.3650. In the last case the gap is
  // 0.00426, below the margin of 0.005, so no method is named as closer although StretchDraw's
  // number is higher.
  EXPECT_EQ(VerdictText(report), QString::fromUtf8(c.text));
}

// The gap is told against the margin of 0.005 SSIM: within it the methods are equal, up to four
// margins one is slightly closer, beyond that clearly.
INSTANTIATE_TEST_SUITE_P(
    Figures, Verdict,
    ::testing::Values(VerdictCase{"ScaleImageCloser", 300, 200, 150, 100, 0.98213, 0.6171,
                                  "Reduction: ScaleImage is closer, by 0.3650 SSIM."
                                  " Both are held against a carefully filtered thumbnail of the same picture; a gap of "
                                  "0.0050 SSIM or less counts as equal."},
                      VerdictCase{"StretchDrawCloser", 40, 30, 150, 113, 0.5, 0.9,
                                  "Enlargement: StretchDraw is closer, by 0.4000 SSIM."
                                  " Both are held against a carefully filtered thumbnail of the same picture; a gap of "
                                  "0.0050 SSIM or less counts as equal."},
                      VerdictCase{"InsideTheMargin", 150, 100, 150, 100, 0.90012, 0.90438,
                                  "Kept at its size: ScaleImage and StretchDraw are equal, within 0.0050 SSIM."
                                  " Both are held against a carefully filtered thumbnail of the same picture; a gap of "
                                  "0.0050 SSIM or less counts as equal."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, ShowsTheThumbnailFilesWithTheirSizesAndTheirFigures) {
  const std::string source = dir.File("photo.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source);
  ShowAndMeasure(made.comparison);

  // The whole images are compared, so the panes must show the files' pixels without scaling or
  // altering them.
  EXPECT_EQ(window.StretchedPane()->View()->Picture(), made.stretched);
  EXPECT_EQ(window.SmoothPane()->View()->Picture(), made.smooth);
  EXPECT_EQ(window.StretchedPane()->Caption()->text(), Text(text::kStretchDraw));
  EXPECT_EQ(window.SmoothPane()->Caption()->text(), Text(text::kScaleImage));
  // What each method does, with its file, under its name.
  EXPECT_EQ(window.StretchedPane()->Subtitle()->text(), QStringLiteral("picks pixels \u00b7 thumb1_"));
  EXPECT_EQ(window.SmoothPane()->Subtitle()->text(),
            QString::fromStdString(compare::MethodSubtitle(compare::Method::ScaleImage)));
  // The size on disk is asked here again rather than taken from the window.
  const auto bytes = [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).size(); };
  EXPECT_EQ(window.StretchedPane()->Details()->text(),
            ThumbnailDetails(made.stretched.size(), bytes(made.comparison.stretchedPath)));
  EXPECT_EQ(window.SmoothPane()->Details()->text(),
            ThumbnailDetails(made.smooth.size(), bytes(made.comparison.smoothPath)));
  // Keeps the line honest on its own account: the check above builds its text with the same
  // function the window may use, while this one states the beginning outright.
  EXPECT_TRUE(window.StretchedPane()->Details()->text().startsWith(QStringLiteral("200 \u00d7 ")));

  // Measured a second time from the same files. The texts must agree to the last digit shown,
  // since the same input gives the same figures.
  const compare::QualityReport report =
      compare::MeasureThumbnails(source, made.comparison.smoothPath, made.comparison.stretchedPath);
  EXPECT_EQ(window.StretchedPane()->Figures()->text(), FiguresText(report.stretched.psnr, report.stretched.ssim));
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), FiguresText(report.smooth.psnr, report.smooth.ssim));
  // isHidden asks about the note itself. isVisible would also be false merely because something
  // around it is not shown.
  EXPECT_TRUE(window.Note()->isHidden());  // an opaque source
  EXPECT_FALSE(window.Progress()->isVisible());
  EXPECT_EQ(window.Verdict()->text(), VerdictText(report));
  // What the figures mean, where they are shown.
  const QString figuresTip = window.SmoothPane()->Figures()->toolTip().replace(QLatin1Char('\n'), QLatin1Char(' '));
  EXPECT_TRUE(figuresTip.contains(QStringLiteral("Higher is closer"))) << figuresTip.toStdString();
  EXPECT_TRUE(figuresTip.contains(QStringLiteral("Lower means"))) << figuresTip.toStdString();
  EXPECT_TRUE(figuresTip.contains(QStringLiteral("Mitchell, in linear light"))) << figuresTip.toStdString();

  // The reference in place of a thumbnail.
  QCheckBox* choice = window.SmoothPane()->ReferenceChoice();
  // The switch can be used only once the measurement has delivered a reference to show.
  ASSERT_TRUE(choice->isEnabled());
  choice->click();
  // The reference has the thumbnail's size but not its pixels. Both are checked, because an
  // unchanged picture would pass the size check alone.
  EXPECT_EQ(window.SmoothPane()->View()->Picture().size(), made.smooth.size());
  EXPECT_NE(window.SmoothPane()->View()->Picture(), made.smooth);
  EXPECT_TRUE(window.SmoothPane()->Caption()->text().contains(Text(text::kReference)));
  // The header gives the reference's own size and says it is no file.
  EXPECT_EQ(window.SmoothPane()->Details()->text(), QStringLiteral("%1 \u00d7 %2 px \u00b7 reference, not a file")
                                                        .arg(made.smooth.width())
                                                        .arg(made.smooth.height()));
  // A second click must bring back the file's picture and its details, not leave the reference's
  // header behind.
  choice->click();
  EXPECT_EQ(window.SmoothPane()->View()->Picture(), made.smooth);
  EXPECT_EQ(window.SmoothPane()->Details()->text(),
            ThumbnailDetails(made.smooth.size(), bytes(made.comparison.smoothPath)));
}

// What a first-time user reads: the verdict names the reference in words; every tool tip is
// wrapped to a readable width; the difference pane names what it compares, and follows "Show
// the reference" to each method against its own reference.
TEST_F(Window, CaptionsAndToolTipsSayWhatEachPaneShowsWithAndWithoutTheReference) {
  using Sides = DifferencePane::Sides;
  const std::string source = dir.File("words.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source);
  ShowAndMeasure(made.comparison);
  const compare::QualityReport report =
      compare::MeasureThumbnails(source, made.comparison.smoothPath, made.comparison.stretchedPath);

  EXPECT_TRUE(window.Verdict()->text().contains(Text(text::kReferenceInWords)))
      << window.Verdict()->text().toStdString();
  EXPECT_TRUE(window.Verdict()->text().contains(QStringLiteral("a gap of"))) << window.Verdict()->text().toStdString();
  // Counted so that the loop cannot pass by finding no tips at all.
  int tips = 0;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->toolTip().isEmpty()) continue;
    ++tips;
    for (const QString& line : widget->toolTip().split(QLatin1Char('\n'))) {
      // Each line is measured by itself; the tip as a whole may be longer than 60 characters.
      EXPECT_LE(line.size(), 60) << widget->metaObject()->className() << ": " << line.toStdString();
    }
  }
  EXPECT_GE(tips, 8);

  const DifferencePane* difference = window.Difference();
  // Reads the caption afresh at each call, since the clicks below change it.
  const auto sides = [difference] { return difference->SidesLabel()->text(); };
  EXPECT_EQ(sides(), QStringLiteral("StretchDraw \u2194 ScaleImage"));
  EXPECT_TRUE(difference->LargestText().startsWith(QStringLiteral("largest difference: ")));
  EXPECT_TRUE(difference->LargestText().endsWith(QStringLiteral(" of 255")));
  // The expected maximum comes from a map built here from the measured thumbnails, independent of
  // the pane's own.
  EXPECT_EQ(difference->Map()->Max(),
            compare::DifferenceMap(report.stretched.thumbnail, report.smooth.thumbnail).Max());
  const QLabel* thresholdLabel = nullptr;
  for (const QLabel* label : difference->findChildren<QLabel*>()) {
    // The label is found through its buddy link, which also shows that it is tied to the threshold
    // box and not just placed beside it.
    if (label->buddy() == difference->ThresholdChoice()) thresholdLabel = label;
  }
  ASSERT_NE(thresholdLabel, nullptr);
  EXPECT_EQ(thresholdLabel->text(), QStringLiteral("pixels differing by more than"));

  // ScaleImage's reference shown: the map holds ScaleImage against it, and says so.
  window.SmoothPane()->ReferenceChoice()->click();
  EXPECT_EQ(difference->Compared(), Sides::ScaleImageAndReference);
  EXPECT_EQ(sides(), QStringLiteral("ScaleImage \u2194 reference"));
  // ScaleImage is held against its own reference. The two methods have separate ones, whose sizes
  // can differ by a row.
  const compare::DifferenceMap smoothAgainstReference(report.smooth.thumbnail, report.smooth.reference);
  ASSERT_EQ(difference->Map()->Width(), smoothAgainstReference.Width());
  EXPECT_EQ(difference->Map()->Max(), smoothAgainstReference.Max());
  EXPECT_EQ(difference->ShareText(), ShareText(smoothAgainstReference, difference->Threshold()));
  // Then StretchDraw's too: the latest one asked for; hidden again, back to the one still shown.
  window.StretchedPane()->ReferenceChoice()->click();
  EXPECT_EQ(sides(), QStringLiteral("StretchDraw \u2194 reference"));
  EXPECT_EQ(difference->Map()->Max(),
            compare::DifferenceMap(report.stretched.thumbnail, report.stretched.reference).Max());
  // Hiding the latest reference falls back to the one still shown. Only when both are hidden do
  // the two thumbnails face each other again.
  window.StretchedPane()->ReferenceChoice()->click();
  EXPECT_EQ(sides(), QStringLiteral("ScaleImage \u2194 reference"));
  window.SmoothPane()->ReferenceChoice()->click();
  EXPECT_EQ(sides(), QStringLiteral("StretchDraw \u2194 ScaleImage"));
}

// Shrunk to its minimum, with the longest texts its panes show (both references, the map of
// StretchDraw against its reference, nearly every pixel above the threshold), the window still
// shows every caption, size line, figure and switch whole, and the verdict on the two lines
// kept for it.
TEST_F(Window, AtItsMinimumSizeEveryHeaderTextAndTheVerdictShowWhole) {
  const std::string source = dir.File("long.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  ShowAndMeasure(Compare(source).comparison);
  // The order of the clicks matters: the difference pane follows the latest one, and the caption
  // asserted below needs StretchDraw's to come last.
  window.SmoothPane()->ReferenceChoice()->click();
  window.StretchedPane()->ReferenceChoice()->click();
  window.Difference()->SetThreshold(0);
  ASSERT_EQ(window.Difference()->SidesLabel()->text(), QStringLiteral("StretchDraw \u2194 reference"));
  window.resize(window.minimumSize());
  // Resizing only starts the new layout. The events have to run before positions and widths inside
  // the window are final.
  QApplication::processEvents();
  ASSERT_EQ(window.size(), window.minimumSize());

  int checked = 0;
  for (QWidget* header : {window.StretchedPane()->Header(), window.SmoothPane()->Header(), window.Flicker()->Header(),
                          window.Difference()->Header()}) {
    for (const QWidget* widget : header->findChildren<QWidget*>()) {
      // Only widgets that carry text or a choice are measured; the containers around them would
      // say nothing about cut text. Hidden ones are skipped, as they take no room.
      const bool shown = qobject_cast<const QLabel*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
                         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QSpinBox*>(widget);
      if (!shown || !widget->isVisible()) continue;
      ++checked;
      const QString what = widget->property("text").toString();
      // A width below the size hint would cut the text. For the height the smaller minimum hint is
      // enough.
      EXPECT_GE(widget->width(), widget->sizeHint().width()) << what.toStdString();
      EXPECT_GE(widget->height(), widget->minimumSizeHint().height()) << what.toStdString();
      // The position is converted to the header's coordinates, because the widget may sit in a
      // container of its own. A widget that is wide enough but pushed over the edge fails here.
      const QRect inHeader(widget->mapTo(header, QPoint(0, 0)), widget->size());
      EXPECT_TRUE(header->rect().contains(inHeader)) << what.toStdString();
    }
  }
  // Guards against headers that turn out empty, or whose children are all hidden, which would let
  // the loop pass without checking anything.
  EXPECT_GE(checked, 20);
  const QLabel* verdict = window.Verdict();
  ASSERT_FALSE(verdict->text().isEmpty());
  // Within the lines kept for it from the start: more would take the room from the pictures.
  EXPECT_LE(verdict->heightForWidth(verdict->width()), verdict->minimumHeight()) << verdict->text().toStdString();
  EXPECT_LE(verdict->heightForWidth(verdict->width()), verdict->height()) << verdict->text().toStdString();
}

TEST(WrappedText, BreaksAtSpacesWithinTheWidthAndKeepsItsOwnBreaks) {
  // With a width of 9, "one two" takes 7, and adding "three" would make 13, so the line breaks.
  // "three four" would be 10 and breaks as well.
  EXPECT_EQ(WrappedText(QStringLiteral("one two three four"), 9), QStringLiteral("one two\nthree\nfour"));
  EXPECT_EQ(WrappedText(QStringLiteral("a\nb c"), 60), QStringLiteral("a\nb c"));
  // A word longer than the width is left whole on a line of its own; it is never split.
  EXPECT_EQ(WrappedText(QStringLiteral("unbreakable word"), 4), QStringLiteral("unbreakable\nword"));
  EXPECT_EQ(WrappedText(QString(), 60), QString());
}

TEST_F(Window, NamesTheBackdropOfEachReferenceOfATransparentSource) {
  const std::string source = dir.File("glass.png");
  test::WritePngWithAlpha(source, 120, 90, [](int x, int y) {
    // The alpha grows with the column from 0 to 238, so no pixel is fully opaque and column 0 is
    // fully transparent. The backdrop therefore shows in the figures everywhere.
    return (std::uint32_t(x * 2) << 24) | (std::uint32_t(y * 2) << 16) | 0x8040u;
  });
  const Thumbnails made = Compare(source, 60);
  ShowAndMeasure(made.comparison);
  EXPECT_FALSE(window.Note()->isHidden());
  // Then the figures as seen on a white page, which the verdict goes by.
  const compare::QualityReport report =
      compare::MeasureThumbnails(source, made.comparison.smoothPath, made.comparison.stretchedPath);
  // The figures on the page are there only for a source with transparency, and they are read
  // through these two members below.
  ASSERT_TRUE(report.smoothSeen && report.stretchedSeen);
  // Two lines are expected: first the backdrop behind each reference, then both methods' figures
  // as seen on the white page.
  EXPECT_EQ(window.Note()->text(),
            Text(text::kTransparentSource)
                    .arg(QStringLiteral("flattened over black"), QStringLiteral("flattened onto white")) +
                QStringLiteral("\n") +
                Text(text::kSeenOnPage)
                    .arg(QStringLiteral("white"), FiguresText(report.smoothSeen->psnr, report.smoothSeen->ssim),
                         FiguresText(report.stretchedSeen->psnr, report.stretchedSeen->ssim)));
  EXPECT_EQ(window.Verdict()->text(), VerdictText(report));
}

// --- The sweep pane --------------------------------------------------------------------------

TEST_F(Window, SweepPaneShowsBothMethodsAcrossTheSizesWithTheFiguresOfTheFiles) {
  // At 135 the thumbnail size falls between the sweep's steps of ten, so the sweep has to add it
  // as a size of its own.
  const std::string source = dir.File("sweep.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source, 135);
  ShowAndMeasure(made.comparison);
  // Closed at first: no sweep runs until the pane is opened.
  EXPECT_FALSE(window.Sweep()->IsOpen());
  EXPECT_FALSE(window.Sweep()->Running());
  EXPECT_TRUE(window.Sweep()->Chart()->Points().empty());
  // Opened by its button, as a user would. Only this starts the sweep, so the wait comes after it.
  window.Sweep()->OpenButton()->click();
  EXPECT_TRUE(window.Sweep()->IsOpen());
  ASSERT_TRUE(test::WaitUntil([this] { return !window.Sweep()->Running(); }));

  const SweepChart* chart = window.Sweep()->Chart();
  std::vector<int> sizes;
  for (const SweepPoint& p : chart->Points()) sizes.push_back(p.size);
  EXPECT_EQ(sizes, SweepPane::SweepSizes(135));
  // 50 to 220 in tens makes 18 sizes, and 135 is the nineteenth.
  EXPECT_EQ(sizes.size(), 19u);  // every 10 px from 50 to 220, and 135
  // At the size viewed, the figures of the files shown above.
  const compare::QualityReport report =
      compare::MeasureThumbnails(source, made.comparison.smoothPath, made.comparison.stretchedPath);
  const auto viewed =
      std::find_if(chart->Points().begin(), chart->Points().end(), [](const auto& p) { return p.size == 135; });
  // Must hold before the iterator is read below.
  ASSERT_NE(viewed, chart->Points().end());
  // Compared exactly, without a tolerance: at this size the sweep has to give the very figures of
  // the files, not merely close ones.
  EXPECT_EQ(viewed->smoothSsim, report.smooth.ssim);
  EXPECT_EQ(viewed->stretchedSsim, report.stretched.ssim);
  EXPECT_EQ(viewed->smoothPsnr, report.smooth.psnr);
  EXPECT_EQ(viewed->stretchedPsnr, report.stretched.psnr);
  EXPECT_TRUE(window.Sweep()->Status()->text().isEmpty());

  // Pointing reads a size's figures out.
  QTest::mouseMove(const_cast<SweepChart*>(chart), QPoint(chart->XOf(200), chart->height() / 2));
  // The read-out is given time to follow the pointer; the text is awaited rather than expected at
  // once.
  ASSERT_TRUE(
      test::WaitUntil([this] { return window.Sweep()->ReadOut()->text().startsWith(QStringLiteral("200 px: ")); }));
  EXPECT_EQ(window.Sweep()->ReadOut()->text(), SweepReadOut(*chart->PointNear(chart->XOf(200))));
  EXPECT_TRUE(window.Sweep()->ReadOut()->text().startsWith(QStringLiteral("200 px: StretchDraw SSIM ")));
  // The files' size is marked, and the value axis is ticked at round numbers.
  EXPECT_EQ(chart->FilesSize(), 135);
  EXPECT_EQ(chart->ShownSize(), 135);
  // Tells whether the ticks are round: every tick is a whole multiple of the step, and the step is
  // 1, 2 or 5 times a power of ten. For 0.2 the power is 0.1 and the factor 2. Fewer than two
  // ticks have no step and count as not round.
  const auto round = [](const std::vector<double>& ticks) {
    if (ticks.size() < 2) return false;
    const double step = ticks[1] - ticks[0];
    for (const double t : ticks) {
      if (std::abs(t / step - std::round(t / step)) > 1e-6) return false;
    }
    // The small addition keeps a step that is an exact power of ten from falling a whole decade
    // lower when its logarithm comes out a hair under the integer.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    return std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 || std::abs(mantissa - 5) < 1e-6;
  };
  EXPECT_TRUE(round(chart->ValueTicks()));
  // 1 is the highest SSIM there is, so the axis has to end there and not a step above.
  EXPECT_DOUBLE_EQ(chart->ValueTicks().back(), 1.0);
  window.Sweep()->PsnrChoice()->click();
  EXPECT_TRUE(chart->ShowingPsnr());
  // The switch to PSNR brings another range, for which the ticks have to be worked out anew.
  EXPECT_TRUE(round(chart->ValueTicks()));
}

// The chart draws each method in the colour the report page gives it, the lighter one on a dark
// background.
TEST(SweepChart, DrawsEachMethodInItsSharedColourOnLightAndDark) {
  QPalette light, dark;
  // The palette's base colour is what tells a light background from a dark one, so it is the only
  // colour set.
  light.setColor(QPalette::Base, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  for (const compare::MethodFacts& m : compare::kMethods) {
    // The expected colours come from the table of method facts, so the chart cannot drift away
    // from it.
    EXPECT_EQ(MethodColour(m.method, light), QColor(QString::fromLatin1(m.colourOnLight))) << m.name;
    EXPECT_EQ(MethodColour(m.method, dark), QColor(QString::fromLatin1(m.colourOnDark))) << m.name;
  }
  // Equal colours would satisfy the loop but make the two lines impossible to tell apart.
  EXPECT_NE(MethodColour(compare::Method::StretchDraw, light), MethodColour(compare::Method::ScaleImage, light));
}

struct TicksCase {
  const char* name;
  double low, high;
  // Limits the steps between the ticks, not the ticks themselves: from 0 to 1 with 5 allowed there
  // are five steps of 0.2 and so six values.
  int most;
  std::vector<double> ticks;
  // How many decimals the labels need to tell the ticks apart: none for steps of 5, one for 0.2
  // and two for 0.01.
  int decimals;
};

class Ticks : public ::testing::TestWithParam<TicksCase> {};

TEST_P(Ticks, FallOnRoundNumbersThatCoverTheRange) {
  const TicksCase& c = GetParam();
  const ChartTicks ticks = RoundTicks(c.low, c.high, c.most);
  // Stops the test when the counts differ, since the loop below indexes both lists together.
  ASSERT_EQ(ticks.values.size(), c.ticks.size());
  // Compared with a tolerance, because tenths and hundredths have no exact binary form and depend
  // on how they were added up.
  for (std::size_t i = 0; i < c.ticks.size(); ++i) EXPECT_NEAR(ticks.values[i], c.ticks[i], 1e-12) << i;
  EXPECT_EQ(ticks.decimals, c.decimals);
  // The range is widened to the outer ticks, so the ends must be exactly the first and the last
  // value and not the limits passed in.
  EXPECT_EQ(ticks.low, ticks.values.front());
  EXPECT_EQ(ticks.high, ticks.values.back());
}

// The negative case shows the step growing: steps of 0.2 would need six, from -0.2 to 1, which is
// one too many, so 0.5 is taken and the axis starts at -0.5. A range of a single value is given
// some width, so that there is still a step.
INSTANTIATE_TEST_SUITE_P(Ranges, Ticks,
                         ::testing::Values(
                             // PSNR from 15.2 to 29.7 dB: 15, 20, 25, 30 rather than 15, 18.75, 22.5...
                             TicksCase{"Psnr", 15.2, 29.7, 5, {15, 20, 25, 30}, 0},
                             TicksCase{"SsimFromSixTenths", 0.61, 1.0, 5, {0.6, 0.7, 0.8, 0.9, 1.0}, 1},
                             TicksCase{"SsimFromZero", 0.0, 1.0, 5, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 1},
                             TicksCase{"SsimNearOne", 0.953, 1.0, 5, {0.95, 0.96, 0.97, 0.98, 0.99, 1.0}, 2},
                             TicksCase{"NegativeSsim", -0.12, 1.0, 5, {-0.5, 0, 0.5, 1.0}, 1},
                             TicksCase{"OneValue", 30, 30, 5, {30, 31, 32, 33}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 4740 x 50 picture has no thumbnail at the smallest sizes (its shorter side would be 0):
// the chart leaves them out and says so once, and keeps every size it can take.
TEST_F(Window, SweepPaneLeavesOutTheSizesAPictureCannotTake) {
  const std::string source = dir.File("wide.png");
  test::WritePng(source, 4740, 50, test::FineColumns);
  const Thumbnails made = Compare(source, 200);
  // Opened before there is a comparison, so the sweep has to start by itself when one is shown.
  window.Sweep()->SetOpen(true);
  ShowAndMeasure(made.comparison);
  ASSERT_TRUE(test::WaitUntil([this] { return !window.Sweep()->Running(); }));
  std::vector<int> taken, leftOut;
  std::string reason;
  // Asks the two size rules directly which sizes work. A size counts as taken only if both accept
  // it, as both calls stand in one try block. At 90 the shorter side is 50 x 90 / 4740, about
  // 0.95, which cuts to 0; at 100 it is about 1.05.
  for (const int size : SweepPane::SweepSizes(200)) {
    try {
      (void)thumbnail::SmoothThumbSize(4740, 50, size);
      (void)thumbnail::StretchedThumbSize(4740, 50, size);
      taken.push_back(size);
    } catch (const graphics::PictureError& e) {
      leftOut.push_back(size);
      // Only the first reason is kept, because the status line gives one reason for all the sizes
      // it lists.
      if (reason.empty()) reason = e.what();
    }
  }
  // Both lists need entries, or the test would show nothing about leaving sizes out and keeping
  // the rest.
  ASSERT_FALSE(leftOut.empty());
  ASSERT_FALSE(taken.empty());
  std::vector<int> shown;
  for (const SweepPoint& p : window.Sweep()->Chart()->Points()) shown.push_back(p.size);
  EXPECT_EQ(shown, taken);
  QStringList sizes;
  for (const int size : leftOut) sizes << QString::number(size);
  // The sizes are listed in the sweep's own order, joined by commas.
  EXPECT_EQ(window.Sweep()->Status()->text(),
            Text(text::kSweepLeftOut).arg(sizes.join(QStringLiteral(", ")), QString::fromStdString(reason)));
}

TEST_F(Window, ClickingASizeShowsItsThumbnailsMadeInMemoryAndWritesNothing) {
  const std::string source = dir.File("click.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source, 200);
  window.Sweep()->SetOpen(true);
  ShowAndMeasure(made.comparison);
  ASSERT_TRUE(
      test::WaitUntil([this] { return !window.Sweep()->Running() && !window.Sweep()->Chart()->Points().empty(); }));
  // Counts what is in the folder. The count must be the same after the clicks, which shows that no
  // thumbnail was written beside the source.
  const auto files = [this] {
    return std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator());
  };
  const auto before = files();

  SweepChart* chart = const_cast<SweepChart*>(window.Sweep()->Chart());
  // XOf turns a size into the chart's horizontal position; half the height is simply a place
  // inside the chart.
  QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->XOf(60), chart->height() / 2));
  // Two stages follow one another: the thumbnails are made first and measured afterwards. Waiting
  // for one alone could end in between.
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MakingSize() && !window.MeasuringFigures(); }));
  // At 60 the shorter side is 60 x 202 / 300, or 40.4, which rounds and cuts to the same 40, so
  // both panes have one size.
  EXPECT_EQ(window.SmoothPane()->View()->Picture().size(), QSize(60, 40));
  EXPECT_EQ(window.StretchedPane()->View()->Picture().size(), QSize(60, 40));
  EXPECT_TRUE(window.SmoothPane()->Details()->text().endsWith(QStringLiteral("not written to disk")));
  EXPECT_FALSE(window.Note()->isHidden());
  EXPECT_TRUE(window.Note()->text().startsWith(Text(text::kInMemory).arg(60)));
  // The expected figures are worked out in memory as well, since there are no files of this size
  // to measure.
  const compare::QualityReport report = compare::MeasureSize(source, 60);
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), FiguresText(report.smooth.psnr, report.smooth.ssim));
  EXPECT_EQ(files(), before);
  // The title follows the size shown; the chart marks it beside the files' size.
  EXPECT_EQ(window.windowTitle(),
            QStringLiteral("click.png \u2014 300\u00d7202 \u2014 60 px in memory \u2014 Velmora"));
  EXPECT_EQ(chart->ShownSize(), 60);
  // The two marks are separate: the size on view moves with the click, while the files stay at
  // 200.
  EXPECT_EQ(chart->FilesSize(), 200);
  EXPECT_TRUE(window.Note()->text().contains(QStringLiteral("<a href=")));
  EXPECT_TRUE(window.Note()->text().contains(Text(text::kBackToFiles).arg(200)));

  // One key back to the files, as they were shown, with their figures; the sweep stands.
  const compare::QualityReport filesReport =
      compare::MeasureThumbnails(source, made.comparison.smoothPath, made.comparison.stretchedPath);
  // Used for both ways back, the key and the click, so they have to lead to exactly the same
  // state. 0 means that no size made in memory is on view.
  const auto showsTheFiles = [&] {
    EXPECT_EQ(window.SizeInMemory(), 0);
    EXPECT_EQ(window.SmoothPane()->View()->Picture(), made.smooth);
    EXPECT_EQ(window.StretchedPane()->View()->Picture(), made.stretched);
    EXPECT_EQ(window.SmoothPane()->Figures()->text(), FiguresText(filesReport.smooth.psnr, filesReport.smooth.ssim));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("click.png \u2014 300\u00d7202 \u2014 200 px \u2014 Velmora"));
    EXPECT_TRUE(window.Note()->isHidden());
    EXPECT_EQ(chart->ShownSize(), 200);
    // The way back must neither start the sweep again nor empty the chart, as the source has not
    // changed.
    EXPECT_FALSE(window.Sweep()->Running());
    EXPECT_FALSE(chart->Points().empty());
  };
  // Gives the window the keyboard before the key is sent to it.
  window.activateWindow();
  QTest::keyClick(&window, Qt::Key_Backspace);
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MeasuringFigures(); }));
  showsTheFiles();
  // A click on the files' size in the chart comes back the same way.
  QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->XOf(60), chart->height() / 2));
  // Waits for the size as well: asking about the figures alone could already be true before the
  // click has taken effect.
  ASSERT_TRUE(test::WaitUntil([this] { return window.SizeInMemory() == 60 && !window.MeasuringFigures(); }));
  QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->XOf(200), chart->height() / 2));
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MeasuringFigures(); }));
  showsTheFiles();
  EXPECT_EQ(files(), before);
}

// The information line says what the source holds beyond the pixels both methods use, read
// from the file's own metadata; a plain picture gets no line.
TEST_F(Window, SaysWhatTheSourceHoldsBeyondThePixelsUsed) {
  const std::string plain = dir.File("plain.png");
  test::WritePng(plain, 120, 80, test::FineColumns);
  ShowAndMeasure(Compare(plain).comparison);
  ASSERT_TRUE(test::WaitUntil([this] { return window.PictureNotesLine()->isHidden(); }));

  // A GIF of three frames.
  const std::string animated = dir.File("animated.gif");
  {
    test::GifBuilder gif(8, 6);
    gif.GlobalColorTable(test::DistinctColors(4));
    // Three frames of 8 x 6, so 48 indices each, every frame filled with its own number.
    for (std::uint8_t i = 0; i < 3; ++i)
      gif.Image({.left = 0, .top = 0, .width = 8, .height = 6, .indices = std::vector<std::uint8_t>(48, i)});
    test::WriteBytes(animated, gif.Trailer().Bytes());
  }
  // A JPEG stored rotated: EXIF orientation 8 in an APP1 segment after its start.
  const std::string rotated = dir.File("rotated.jpg");
  {
    test::WriteJpeg(rotated, 90, 60, test::FineColumns);
    std::vector<std::uint8_t> jpeg = test::ReadBytes(rotated);
    const std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0,    0,    'M', 'M',
                                            0,    42,   0, 0,  0,   8,   0,   1,   0x01, 0x12, 0,   3,
                                            0,    0,    0, 1,  0,   8,   0,   0,   0,    0,    0,   0};
    // Inserted after the first two bytes, the marker that must open every JPEG file.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    test::WriteBytes(rotated, jpeg);
  }
  for (const auto& [source, expected] :
       {std::pair{animated, QStringLiteral("GIF of 3 frames: both methods use the first only")},
        std::pair{rotated, QStringLiteral("stored rotated 90\u00b0; both methods use the stored pixels")}}) {
    ShowAndMeasure(Compare(source, 60).comparison);
    // Waited for by itself, since the end of the figures does not say that the notes have been
    // read.
    ASSERT_TRUE(test::WaitUntil([this] { return window.PictureNotesLine()->isVisible(); })) << source;
    EXPECT_EQ(window.PictureNotesLine()->text(), expected);
  }
  // The profile text is tried without a file. One frame and orientation 1 are the ordinary values
  // and add nothing to the line.
  EXPECT_EQ(PictureNotesText({.frames = 1, .orientation = 1, .colourProfile = "Adobe RGB (1998)"}),
            QStringLiteral("Adobe RGB (1998) profile: shown without colour management"));
}

TEST_F(Window, PanesOfThumbnailsAPixelApartShowTheSameRegion) {
  // 300 x 202 at 200: the smooth thumbnail rounds 134.67 to 135 rows, the stretched one cuts to 134.
  const std::string source = dir.File("apart.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source);
  // The two heights must differ, or the rest of the test would prove nothing.
  ASSERT_EQ(made.smooth.height(), 135);
  ASSERT_EQ(made.stretched.height(), 134);
  ShowAndMeasure(made.comparison);
  EXPECT_EQ(window.Zoom()->Geometry().PictureWidth(), 200);
  // The shared picture takes the taller height, so the last row of the smooth thumbnail can be
  // reached as well.
  EXPECT_EQ(window.Zoom()->Geometry().PictureHeight(), 135);
  window.Zoom()->SetZoom(3);
  // Moved off its starting place in both directions, so that a pane which ignored the shared
  // offset would show other pixels.
  window.Zoom()->PanBy(-50, -70);
  const ZoomGeometry& geometry = window.Zoom()->Geometry();
  const QImage stretchedShown = window.StretchedPane()->View()->grab().toImage();
  const QImage smoothShown = window.SmoothPane()->View()->grab().toImage();
  // Takes samples instead of every screen pixel. Steps of 7 and 5 share no factor with the zoom of
  // 3, so the samples fall on different places within the enlarged pixels.
  for (int y = 0; y < geometry.ViewportHeight(); y += 7) {
    for (int x = 0; x < geometry.ViewportWidth(); x += 5) {
      const std::optional<PixelPoint> pixel = geometry.PixelAt({x, y});
      if (!pixel) continue;
      ASSERT_EQ(smoothShown.pixel(x, y) & 0xFFFFFF, made.smooth.pixel(pixel->x, pixel->y) & 0xFFFFFF);
      // Row 134 exists only in the smooth thumbnail, so there is nothing to compare for the
      // stretched one.
      if (pixel->y < 134)
        ASSERT_EQ(stretchedShown.pixel(x, y) & 0xFFFFFF, made.stretched.pixel(pixel->x, pixel->y) & 0xFFFFFF);
    }
  }
}

TEST_F(Window, KeysZoomEveryPaneTogetherAndSpaceAndFFlicker) {
  const std::string source = dir.File("keys.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  ShowAndMeasure(Compare(source).comparison);
  PictureView* view = window.SmoothPane()->View();
  // A known starting point, so the steps below can be counted: 1 to 2, on to 4 with two more, and
  // back to 3.
  window.Zoom()->SetZoom(1);
  // The keys go to one pane's picture, but the zoom that is checked belongs to the whole window.
  QTest::keyClick(view, Qt::Key_Plus);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 2);
  QTest::keyClick(view, Qt::Key_Plus);
  QTest::keyClick(view, Qt::Key_Plus);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 4);
  QTest::keyClick(view, Qt::Key_Minus);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 3);
  QTest::keyClick(view, Qt::Key_0);
  EXPECT_TRUE(window.Zoom()->Geometry().Fitting());
  QTest::keyClick(view, Qt::Key_1);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 1);

  FlickerPane* flicker = window.Flicker();
  EXPECT_EQ(flicker->ShownName(), Text(text::kStretchDraw));
  // Pressed and released separately, because the swap lasts only while Space is down. A click
  // would be over before it could be checked.
  QTest::keyPress(view, Qt::Key_Space);
  EXPECT_EQ(flicker->ShownName(), Text(text::kScaleImage));
  QTest::keyRelease(view, Qt::Key_Space);
  EXPECT_EQ(flicker->ShownName(), Text(text::kStretchDraw));
  // F swaps for good, so here a full click is right and the other picture stays.
  QTest::keyClick(view, Qt::Key_F);
  EXPECT_EQ(flicker->ShownName(), Text(text::kScaleImage));
}

// Tab and Shift+Tab as a keyboard gives them: to whichever widget has the focus.
void PressToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The focus is asked for anew at each key, so a key goes to wherever the one before has moved
  // it.
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  QTest::keyClick(focused, key, modifiers);
}

TEST_F(Window, EveryControlIsReachedByTabAndShiftTabInReadingOrderAndCtrlPlusZoomsFromAny) {
  const std::string source = dir.File("keyboard.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  ShowAndMeasure(Compare(source).comparison);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // Finds a button by the name given to assistive tools. Both returns are cast to one type, as a
  // lambda without a stated return type needs; a name that is not found gives null, which the loop
  // over the order catches.
  const auto toolButton = [this](const char* name) {
    for (auto* button : window.findChildren<QToolButton*>()) {
      if (button->accessibleName() == QString::fromUtf8(name)) return static_cast<QWidget*>(button);
    }
    return static_cast<QWidget*>(nullptr);
  };
  // Reading order: the zoom row, then each pane's header control above its picture, left to
  // right and top to bottom.
  const std::vector<QWidget*> order = {toolButton("Zoom out"),
                                       toolButton("Zoom in"),
                                       toolButton("Fit"),
                                       toolButton("One to one"),
                                       window.StretchedPane()->ReferenceChoice(),
                                       window.StretchedPane()->View(),
                                       window.SmoothPane()->ReferenceChoice(),
                                       window.SmoothPane()->View(),
                                       window.Flicker()->PairChoice(),
                                       window.Flicker()->View(),
                                       window.Difference()->ThresholdChoice(),
                                       window.Difference()->View(),
                                       window.Sweep()->OpenButton()};
  for (QWidget* control : order) {
    ASSERT_NE(control, nullptr);
    // What an assistive tool reads out for it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->metaObject()->className();
  }
  // The flicker pane's picture has the focus when the window opens.
  ASSERT_EQ(QApplication::focusWidget(), window.Flicker()->View());
  // Gives the control as a user sees it, so it can be compared with the entries of the list.
  const auto focusedControl = [] {
    QWidget* focused = QApplication::focusWidget();
    // The threshold box gives the focus to the line edit inside it.
    if (focused != nullptr && focused->parentWidget() != nullptr &&
        qobject_cast<QSpinBox*>(focused->parentWidget()) != nullptr)
      return focused->parentWidget();
    return focused;
  };
  const std::size_t start = 9;  // the flicker view's place in the order
  // One full round of 13 steps. The first Tab leads to place 10, the threshold box; the fourth
  // gives 13 % 13 = 0, the first button. The round ends on the flicker view, where the backward
  // one has to begin.
  for (std::size_t step = 1; step <= order.size(); ++step) {
    PressToFocus(Qt::Key_Tab);
    EXPECT_EQ(focusedControl(), order[(start + step) % order.size()]) << "Tab " << step;
  }
  for (std::size_t step = 1; step <= order.size(); ++step) {
    PressToFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    // The size is added before the step is taken off because the numbers are unsigned: at step 10,
    // 9 - 10 would wrap round, while 9 + 13 - 10 gives place 12.
    EXPECT_EQ(focusedControl(), order[(start + order.size() - step) % order.size()]) << "Shift+Tab " << step;
  }

  // Controls work from the keyboard: Space on the reference box, arrows in the pair list.
  while (focusedControl() != window.SmoothPane()->ReferenceChoice()) PressToFocus(Qt::Key_Tab);
  // The Tab presses that lead here and to the later controls build on the round proved above: each
  // control is reached sooner or later.
  PressToFocus(Qt::Key_Space);
  EXPECT_TRUE(window.SmoothPane()->ReferenceChoice()->isChecked());
  while (focusedControl() != window.Flicker()->PairChoice()) PressToFocus(Qt::Key_Tab);
  // One row down from the first pair. The reference pairs can be chosen by now, since the figures
  // are in.
  PressToFocus(Qt::Key_Down);
  EXPECT_EQ(window.Flicker()->CurrentPair(), FlickerPane::Pair::StretchDrawAndReference);
  PressToFocus(Qt::Key_F);  // the swap from a control that types nothing
  // A new pair opens on its first picture, so a single swap has to show the reference.
  EXPECT_EQ(window.Flicker()->ShownName(), Text(text::kReference));

  // In the threshold box digits and + are typed, and Ctrl++, Ctrl+- and Ctrl+0 still zoom.
  while (focusedControl() != window.Difference()->ThresholdChoice()) PressToFocus(Qt::Key_Tab);
  window.Zoom()->SetZoom(2);
  // Selects what stands in the box, so that the digit typed next replaces it instead of being
  // added to it.
  PressToFocus(Qt::Key_A, Qt::ControlModifier);
  PressToFocus(Qt::Key_7);
  EXPECT_EQ(window.Difference()->Threshold(), 7);
  // The digit was text for the box and must not have reached the zoom keys.
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 2);
  PressToFocus(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 3);
  // On many keyboards plus is the shifted equals key, so Ctrl with the unshifted key has to zoom
  // in too.
  PressToFocus(Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 4);
  PressToFocus(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 3);
  PressToFocus(Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(window.Zoom()->Geometry().Fitting());
  // None of the zoom keys may have altered the number or taken the focus from the box.
  EXPECT_EQ(window.Difference()->Threshold(), 7);
  EXPECT_EQ(focusedControl(), window.Difference()->ThresholdChoice());
}

// "Across sizes" opens with Alt+A; its PSNR switch and its chart follow it in the Tab order;
// in the chart the arrow keys go from size to size, reading each out, and Enter opens one.
TEST_F(Window, AltAOpensTheSweepWhoseSwitchAndChartTakeTheKeyboard) {
  const std::string source = dir.File("sweepkeys.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  ShowAndMeasure(Compare(source).comparison);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QToolButton* open = window.Sweep()->OpenButton();
  // Asks the button's own text for its shortcut, so the letter that is underlined and the key that
  // works are the same.
  EXPECT_EQ(QKeySequence::mnemonic(open->text()), QKeySequence(Qt::ALT | Qt::Key_A));  // underlined A
  PressToFocus(Qt::Key_A, Qt::AltModifier);
  ASSERT_TRUE(test::WaitUntil([this] { return window.Sweep()->IsOpen(); }));  // the button's click shows first
  // Waits for points as well as for the end of the run, so that the chart has sizes to move
  // between.
  ASSERT_TRUE(
      test::WaitUntil([this] { return !window.Sweep()->Running() && !window.Sweep()->Chart()->Points().empty(); }));

  // From the difference map's picture: the toggle, the switch, the chart, then round again.
  window.Difference()->View()->setFocus();
  SweepChart* chart = window.Sweep()->Chart();
  // The type is spelled out because the three widgets have different classes, from which no common
  // list type can be deduced.
  for (QWidget* next : std::initializer_list<QWidget*>{open, window.Sweep()->PsnrChoice(), chart}) {
    PressToFocus(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
  }
  PressToFocus(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), window.Sweep()->PsnrChoice());
  // Space works the switch while it has the focus; Tab then goes on to the chart.
  PressToFocus(Qt::Key_Space);
  EXPECT_TRUE(chart->ShowingPsnr());
  PressToFocus(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), chart);

  // The keyboard starts at the size shown and reads it out.
  ASSERT_EQ(chart->CurrentSize(), std::optional<int>(200));
  EXPECT_TRUE(window.Sweep()->ReadOut()->text().startsWith(QStringLiteral("200 px: ")));
  PressToFocus(Qt::Key_Left);
  PressToFocus(Qt::Key_Left);
  // Two steps of ten down from 200. The sizes in the chart count, not pixels on the screen.
  EXPECT_EQ(chart->CurrentSize(), std::optional<int>(180));
  EXPECT_TRUE(window.Sweep()->ReadOut()->text().startsWith(QStringLiteral("180 px: ")));
  PressToFocus(Qt::Key_End);
  EXPECT_EQ(chart->CurrentSize(), std::optional<int>(220));
  PressToFocus(Qt::Key_Right);  // the last size stays
  EXPECT_EQ(chart->CurrentSize(), std::optional<int>(220));
  PressToFocus(Qt::Key_Home);
  PressToFocus(Qt::Key_Right);
  // Home goes to the smallest size, 50, and one step to the right makes it 60.
  EXPECT_EQ(chart->CurrentSize(), std::optional<int>(60));
  PressToFocus(Qt::Key_Return);
  // Enter starts the same work as a click on the chart, so making and measuring both have to
  // finish.
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MakingSize() && !window.MeasuringFigures(); }));
  EXPECT_EQ(window.SmoothPane()->View()->Picture().size(), QSize(60, 40));
  EXPECT_EQ(window.StretchedPane()->View()->Picture().size(), QSize(60, 40));
}

// The panes and the sweep share the window: opening the sweep, showing the reference and
// clicking a size never change the window's size, leave the panes of one width, and do not
// move them.
TEST_F(Window, OpeningTheSweepShowingTheReferenceAndClickingASizeKeepTheWindowAndItsPanes) {
  const std::string source = dir.File("steady.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  ShowAndMeasure(Compare(source).comparison);
  const QSize size = window.size();
  // Measured from the window's corner, so only a shift inside the window counts and not a move of
  // the window itself.
  const auto top = [this] { return window.StretchedPane()->mapTo(&window, QPoint(0, 0)); };
  const QPoint paneAt = top();
  // A fixed pause, because the checks are that nothing moved, and for that there is no event to
  // wait for.
  const auto settle = [] { QTest::qWait(50); };
  // The panes side by side must be equally wide, and the two upper pictures must match in height
  // too.
  const auto equalPanes = [this] {
    EXPECT_EQ(window.StretchedPane()->width(), window.SmoothPane()->width());
    EXPECT_EQ(window.Flicker()->width(), window.Difference()->width());
    EXPECT_EQ(window.StretchedPane()->View()->size(), window.SmoothPane()->View()->size());
  };
  // Room for the largest thumbnail at 1:1 in every pane while the sweep is closed.
  for (PictureView* view : window.findChildren<PictureView*>()) {
    // Widget sizes are multiplied by the screen's pixel ratio, since 1:1 means device pixels. 220
    // is the largest size of the sweep, and the small allowance covers rounding in the product.
    EXPECT_GE(view->width() * view->devicePixelRatioF(), 220 - 1e-6);
    EXPECT_GE(view->height() * view->devicePixelRatioF(), 220 - 1e-6);
  }

  window.Sweep()->OpenButton()->click();
  ASSERT_TRUE(
      test::WaitUntil([this] { return !window.Sweep()->Running() && !window.Sweep()->Chart()->Points().empty(); }));
  settle();
  EXPECT_EQ(window.size(), size);
  const SweepChart* chart = window.Sweep()->Chart();
  EXPECT_GE(chart->height(), chart->minimumSizeHint().height());
  // The chart must lie inside the window as a whole; a chart pushed past the lower edge would
  // still report a good height.
  EXPECT_TRUE(window.rect().contains(QRect(chart->mapTo(&window, QPoint(0, 0)), chart->size())));
  EXPECT_EQ(top(), paneAt);
  equalPanes();

  window.StretchedPane()->ReferenceChoice()->click();
  settle();
  EXPECT_EQ(window.size(), size);
  EXPECT_EQ(top(), paneAt);
  equalPanes();

  SweepChart* clickable = window.Sweep()->Chart();
  QTest::mouseClick(clickable, Qt::LeftButton, {}, QPoint(clickable->XOf(100), clickable->height() / 2));
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MakingSize() && !window.MeasuringFigures(); }));
  settle();
  // The note has appeared by now and takes room of its own, which makes the checks below worth
  // repeating.
  EXPECT_FALSE(window.Note()->isHidden());
  EXPECT_EQ(window.size(), size);
  EXPECT_EQ(top(), paneAt);
  equalPanes();

  // Closed again, the sweep gives its room back to the pictures.
  const int picturesHeight = window.StretchedPane()->height();
  window.Sweep()->OpenButton()->click();
  settle();
  EXPECT_EQ(window.size(), size);
  // Higher than while the sweep was open, and with the window unchanged the room can only have
  // come from the sweep.
  EXPECT_GT(window.StretchedPane()->height(), picturesHeight);

  // The window can be made as small as its minimum, which has room for the open chart.
  window.Sweep()->OpenButton()->click();
  // With the sweep open the minimum has to cover the chart and the pictures together, which the
  // checks below confirm.
  window.resize(window.minimumSize());
  settle();
  EXPECT_EQ(window.size(), window.minimumSize());
  EXPECT_GE(window.Sweep()->Chart()->height(), window.Sweep()->Chart()->minimumSizeHint().height());
  EXPECT_GE(window.StretchedPane()->View()->height(), window.StretchedPane()->View()->minimumSizeHint().height());
}

// Each picture shows a ring around it while it has the keyboard, drawn outside the picture.
TEST_F(Window, APictureWithTheKeyboardShowsAFocusRingAroundIt) {
  const std::string source = dir.File("ring.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  ShowAndMeasure(Compare(source).comparison);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const std::vector<PictureView*> views = {window.StretchedPane()->View(), window.SmoothPane()->View(),
                                           window.Flicker()->View(), window.Difference()->View()};
  const QColor ring = window.palette().color(QPalette::Highlight);
  // Every view takes the focus once, and all four are looked at each time. This shows that the
  // ring appears where it should and that it has left the view that had it before.
  for (PictureView* focused : views) {
    focused->setFocus();
    ASSERT_TRUE(test::WaitUntil([focused] { return focused->hasFocus(); }));
    for (PictureView* view : views) {
      // The ring is painted by the view's parent, so that is the widget to grab; a grab of the
      // view would not include it.
      auto* frame = qobject_cast<QWidget*>(view->parent());
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(view->geometry().topLeft(), QPoint(2, 2));  // the ring lies around the view
      const QImage shown = frame->grab().toImage();
      // Two places are sampled, the top left corner and the middle of the right edge, so a line
      // along one side only would not pass as a ring.
      const bool ringed =
          shown.pixelColor(0, 0) == ring && shown.pixelColor(shown.width() - 1, shown.height() / 2) == ring;
      EXPECT_EQ(ringed, view == focused) << view->accessibleName().toStdString();
    }
  }
}

// Shift and the arrow keys move the pixel read out, one picture pixel at a time, starting at
// the pane's centre; the plain arrows still pan.
TEST_F(Window, ShiftAndTheArrowKeysMoveThePixelReadOut) {
  const std::string source = dir.File("readkeys.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  const Thumbnails made = Compare(source);
  ShowAndMeasure(made.comparison);
  PictureView* view = window.SmoothPane()->View();
  window.Zoom()->SetZoom(4);
  ASSERT_EQ(window.ReadOut()->text(), Text(text::kReadOutHint));
  // With no pixel yet and no step to take, this gives the pixel the keyboard starts from.
  const std::optional<PixelPoint> centre = StepPixel(std::nullopt, 0, 0, window.Zoom()->Geometry());
  ASSERT_TRUE(centre.has_value());
  // Checks the position and ScaleImage's colour there, read from the file, so a right position
  // with the wrong pixel's colour fails.
  const auto shows = [&](PixelPoint p) {
    const QRgb smooth = made.smooth.pixel(p.x, p.y);
    const QString text = window.ReadOut()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("x %1, y %2 \u00b7 ").arg(p.x).arg(p.y))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("ScaleImage %1 %2 %3").arg(qRed(smooth)).arg(qGreen(smooth)).arg(qBlue(smooth))))
        << text.toStdString();
  };
  QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
  // The first key press only brings up the starting pixel; it does not move to the right of it.
  shows(*centre);
  QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
  shows({centre->x + 1, centre->y + 1});
  const PixelPoint offset = window.Zoom()->Geometry().Offset();
  QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
  // Two steps to the left from one right of the centre end one left of it, still a row below.
  shows({centre->x - 1, centre->y + 1});
  EXPECT_EQ(window.Zoom()->Geometry().Offset(), offset);  // in sight already: no pan

  // Far to the left the picture pans so that the pixel stays in sight, and stops at column 0.
  for (int i = 0; i < 300; ++i) QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
  // 300 presses are more than the picture's 200 columns, so the last ones push against the edge.
  // The row must not change.
  shows({0, centre->y + 1});
  EXPECT_EQ(window.Zoom()->Geometry().Offset().x, 0);

  // A plain arrow pans and leaves the pixel read out.
  const QString readOut = window.ReadOut()->text();
  QTest::keyClick(view, Qt::Key_Right);
  // A negative offset means that the picture has moved left under the pane, so the view has gone
  // to the right.
  EXPECT_LT(window.Zoom()->Geometry().Offset().x, 0);
  EXPECT_EQ(window.ReadOut()->text(), readOut);
}

TEST_F(Window, DraggingPansEveryPane) {
  const std::string source = dir.File("drag.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  ShowAndMeasure(Compare(source).comparison);
  // At 8 the picture is 1600 pixels wide, which leaves it room to move in the pane.
  window.Zoom()->SetZoom(8);
  const PixelPoint before = window.Zoom()->Geometry().Offset();
  PictureView* view = window.Flicker()->View();
  const QPoint from = view->rect().center();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(view, from + QPoint(-30, -20));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(-30, -20));
  const qreal ratio = view->devicePixelRatioF();
  const PixelPoint after = window.Zoom()->Geometry().Offset();
  // Each pointer position is rounded down to a device pixel by itself, so the expected move is a
  // difference of two rounded values. At a ratio of 1.25, 30 points to the left from 101 go from
  // 126 to 88, which is 38, but from 102 they go from 127 to 90, which is 37.
  EXPECT_EQ(after.x - before.x, int(std::floor((from.x() - 30) * ratio)) - int(std::floor(from.x() * ratio)));
  EXPECT_EQ(after.y - before.y, int(std::floor((from.y() - 20) * ratio)) - int(std::floor(from.y() * ratio)));
}

TEST_F(Window, ReadsOutThePixelUnderThePointer) {
  const std::string source = dir.File("point.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  const Thumbnails made = Compare(source);
  ShowAndMeasure(made.comparison);
  window.Zoom()->SetZoom(4);
  PictureView* view = window.StretchedPane()->View();
  const QPoint at = view->rect().center();
  QTest::mouseMove(view, at);
  ASSERT_TRUE(test::WaitUntil([&] { return window.ReadOut()->text().startsWith(QStringLiteral("x ")); }));
  // The pointer's place is in widget coordinates and the geometry counts device pixels, so it is
  // converted before the picture pixel is looked up.
  const std::optional<PixelPoint> pixel = window.Zoom()->Geometry().PixelAt(view->DevicePixelAt(at));
  ASSERT_TRUE(pixel.has_value());
  const QRgb stretched = made.stretched.pixel(pixel->x, pixel->y), smooth = made.smooth.pixel(pixel->x, pixel->y);
  const QString text = window.ReadOut()->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("x %1, y %2 \u00b7 ").arg(pixel->x).arg(pixel->y))) << text.toStdString();
  EXPECT_TRUE(text.contains(
      QStringLiteral("StretchDraw %1 %2 %3").arg(qRed(stretched)).arg(qGreen(stretched)).arg(qBlue(stretched))))
      << text.toStdString();
  EXPECT_TRUE(
      text.contains(QStringLiteral("ScaleImage %1 %2 %3").arg(qRed(smooth)).arg(qGreen(smooth)).arg(qBlue(smooth))))
      << text.toStdString();
  // The figures are in by now, so the read-out has to give the reference's colour as well.
  EXPECT_TRUE(text.contains(Text(text::kReference))) << text.toStdString();
}

TEST_F(Window, ShowsProgressOnlyWhileSlowFiguresAreWorkedOutAndShowsTheFiguresOfTheNewestComparison) {
  const std::string source = dir.File("slow.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  const Thumbnails first = Compare(source, 200);
  const std::string other = dir.File("other.png");
  test::WritePng(other, 120, 200, test::FineColumns);
  // Both pairs of files are made before anything is shown, and from sources of different shape and
  // size.
  const Thumbnails second = Compare(other, 100);
  std::promise<void> release;
  // A shared future, because the measurement runs twice and each run has to wait for the same
  // release; a plain future can be read only once.
  std::shared_future<void> released = release.get_future().share();
  // Atomic, since it is counted where the measurement runs and read in the test.
  std::atomic<int> calls = 0;
  window.ReplaceQualityMeasure([released, &calls](const std::string& s, const std::string& a, const std::string& b) {
    ++calls;
    released.wait();
    return compare::MeasureThumbnails(s, a, b);
  });
  // Not through ShowAndMeasure, which would wait for figures that cannot come before the release.
  window.ShowComparison(first.comparison);
  window.show();
  EXPECT_TRUE(window.MeasuringFigures());
  EXPECT_FALSE(window.Progress()->isVisible());  // not at once: quick figures show no bar
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), Text(text::kMeasuring));
  // The measurement is still held back, so the bar has to appear after a while without any result.
  EXPECT_TRUE(test::WaitUntil([this] { return window.Progress()->isVisible(); }));
  // The window answers meanwhile: the zoom goes on working.
  window.Zoom()->SetZoom(5);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 5);
  window.ShowComparison(second.comparison);  // a newer comparison while the first is measured
  // Lets go of both runs at once. The older result may now arrive as well, and must not take the
  // place of the newer one.
  release.set_value();
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MeasuringFigures(); }));
  EXPECT_FALSE(window.Progress()->isVisible());
  const compare::QualityReport report =
      compare::MeasureThumbnails(other, second.comparison.smoothPath, second.comparison.stretchedPath);
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), FiguresText(report.smooth.psnr, report.smooth.ssim));
  // Each comparison was measured once; the older one was neither skipped nor repeated.
  EXPECT_EQ(calls.load(), 2);
}

TEST_F(Window, WorksOutTheFiguresOfTheSameComparisonOnceAndAgainWhenItsFilesChange) {
  const std::string source = dir.File("again.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  const Thumbnails made = Compare(source);
  std::atomic<int> calls = 0;
  window.ReplaceQualityMeasure([&calls](const std::string& s, const std::string& a, const std::string& b) {
    // Counts each real measurement and then does it, so the figures on view are genuine and only
    // the number of calls is watched.
    ++calls;
    return compare::MeasureThumbnails(s, a, b);
  });
  ShowAndMeasure(made.comparison);
  const QString figures = window.SmoothPane()->Figures()->text();
  window.close();
  ShowAndMeasure(made.comparison);  // opened again for the same comparison
  // Closing the window must not throw the result away. Opening it for the same files shows the
  // kept figures and the kept references without measuring again.
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), figures);
  EXPECT_TRUE(window.SmoothPane()->ReferenceChoice()->isEnabled());

  // The same source and size compared again later: the files are new.
  test::WritePng(source, 300, 200, [](int x, int y) { return std::uint32_t(x * y) & 0xFFFFFFu; });
  // The paths and the size are as before and only the contents have changed, so a result
  // remembered by name alone would be out of date here.
  ShowAndMeasure(Compare(source).comparison);
  EXPECT_EQ(calls.load(), 2);
}

TEST_F(Window, SaysWhyThereAreNoFigures) {
  const std::string source = dir.File("fails.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  // The return type is written out because the body only throws; without it the lambda would
  // return void and would not fit.
  window.ReplaceQualityMeasure(
      [](const std::string&, const std::string&, const std::string&) -> compare::QualityReport {
        throw std::runtime_error("Out of system resources");
      });
  // Also shows that a failed measurement ends the measuring state. Were it left standing, this
  // wait would fail.
  ShowAndMeasure(Compare(source).comparison);
  // The message of the exception reaches the user word for word, put into the window's own
  // sentence.
  EXPECT_EQ(window.SmoothPane()->Figures()->text(),
            Text(text::kFiguresFailed).arg(QStringLiteral("Out of system resources")));
  // The reference comes with the report, so without a report there is nothing the switch could
  // show.
  EXPECT_FALSE(window.SmoothPane()->ReferenceChoice()->isEnabled());
}

}  // namespace
}  // namespace velmora::app
