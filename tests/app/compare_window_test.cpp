#include "compare_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>

#include "compare/heat_color.h"
#include "compare/size_sweep.h"
#include "compare/thumbnail_quality.h"
#include "compare_texts.h"
#include "difference_pane.h"
#include "flicker_pane.h"
#include "heat_legend.h"
#include "picture_notes_text.h"
#include "picture_view.h"
#include "pixel_read_out.h"
#include "shared_zoom.h"
#include "support/gif_builder.h"
#include "support/test_support.h"
#include "sweep_chart.h"
#include "sweep_pane.h"
#include "thumbnail/thumbnail.h"
#include "thumbnail_pane.h"
#include "verdict.h"
#include "window_fixtures.h"

namespace velmora::app {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QImage Filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// ---- The read-out -------------------------------------------------------------------------

struct ReadOutCase {
  const char* name;
  std::optional<PixelPoint> pixel;
  bool withReferences;
  bool referencesDiffer;
  const char* expected;
};
class ReadOut : public ::testing::TestWithParam<ReadOutCase> {};

// The stretched thumbnail is 3 x 2, the smooth one 3 x 3 (a pixel taller).
TEST_P(ReadOut, NamesThePixelAndItsColourInEveryPicture) {
  const ReadOutCase& c = GetParam();
  ReadOutPictures pictures;
  pictures.stretched = Filled(3, 2, qRgb(255, 255, 255));
  pictures.stretched.setPixel(2, 1, qRgb(1, 2, 3));
  pictures.smooth = Filled(3, 3, qRgb(250, 248, 251));
  if (c.withReferences) {
    pictures.stretchedReference = Filled(3, 2, qRgb(7, 8, 9));
    pictures.smoothReference = Filled(3, 3, qRgb(251, 249, 250));
    pictures.referencesDiffer = c.referencesDiffer;
  }
  EXPECT_EQ(PixelReadOut(c.pixel, pictures), QString::fromUtf8(c.expected)) << c.name;
}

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
                    "ScaleImage 251 249 250 \u00b7 Reference for StretchDraw 7 8 9"}),
    [](const auto& info) { return test::CaseName(info.param.name); });

// ---- The difference pane ------------------------------------------------------------------

compare::RgbImage Rgb(int width, int height, std::initializer_list<std::uint8_t> bytes) {
  compare::RgbImage image = compare::MakeRgbImage(width, height);
  image.rgb.assign(bytes);
  return image;
}

TEST(DifferencePane, MapsTheLargestChannelDifferenceOverTheCommonAreaAndCountsTheShareAboveTheThreshold) {
  SharedZoom zoom;
  DifferencePane pane(&zoom, nullptr);
  // 3 x 2 against 2 x 2: the common area is 2 x 2.
  const compare::RgbImage stretched = Rgb(3, 2,
                                          {10, 10, 10, 0, 0, 0, 99, 99, 99,  //
                                           200, 100, 50, 255, 255, 255, 1, 1, 1});
  const compare::RgbImage smooth = Rgb(2, 2,
                                       {10, 10, 10, 3, 1, 2,  //
                                        190, 130, 51, 0, 255, 255});
  pane.SetThumbnails(stretched, smooth);
  ASSERT_TRUE(pane.Map().has_value());
  const compare::DifferenceMap& map = *pane.Map();
  ASSERT_EQ(map.Width(), 2);
  ASSERT_EQ(map.Height(), 2);
  EXPECT_EQ(map.At(0, 0), 0);
  EXPECT_EQ(map.At(1, 0), 3);
  EXPECT_EQ(map.At(0, 1), 30);
  EXPECT_EQ(map.At(1, 1), 255);

  const QImage shown = pane.View()->Picture();
  ASSERT_EQ(shown.size(), QSize(2, 2));
  for (auto [x, y, difference] :
       {std::tuple{0, 0, 0}, std::tuple{1, 0, 3}, std::tuple{0, 1, 30}, std::tuple{1, 1, 255}}) {
    const auto rgb = compare::HeatColor(static_cast<std::uint8_t>(difference));
    EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, qRgb(rgb[0], rgb[1], rgb[2]) & 0xFFFFFF) << x << "," << y;
  }

  EXPECT_EQ(pane.ShareText(), QStringLiteral("75.0 % of 4 pixels"));  // above 0: three of four
  EXPECT_EQ(pane.LargestText(), QStringLiteral("largest 255"));
  pane.ThresholdChoice()->setValue(3);  // as the user sets it
  EXPECT_EQ(pane.ShareText(), QStringLiteral("50.0 % of 4 pixels"));
  // The map marks which pixels pass: the others dimmed.
  const QImage marked = pane.View()->Picture();
  for (auto [x, y, difference] :
       {std::tuple{0, 0, 0}, std::tuple{1, 0, 3}, std::tuple{0, 1, 30}, std::tuple{1, 1, 255}}) {
    const auto rgb = difference > 3 ? compare::HeatColor(static_cast<std::uint8_t>(difference))
                                    : compare::DimmedHeatColor(static_cast<std::uint8_t>(difference));
    EXPECT_EQ(marked.pixel(x, y) & 0xFFFFFF, qRgb(rgb[0], rgb[1], rgb[2]) & 0xFFFFFF) << x << "," << y;
  }
  EXPECT_NE(compare::DimmedHeatColor(3), compare::HeatColor(3));
  EXPECT_EQ(pane.Legend()->Threshold(), 3);
  pane.SetThreshold(30);
  EXPECT_EQ(pane.ShareText(), QStringLiteral("25.0 % of 4 pixels"));
}

// ---- The flicker pane ---------------------------------------------------------------------

class Flicker : public ::testing::Test {
 protected:
  void SetUp() override {
    pane.resize(300, 200);
    pane.SetThumbnails(stretched, smooth);
  }
  QString Shown() const { return pane.ShownName(); }
  const QImage& OnScreen() const { return pane.View()->Picture(); }

  SharedZoom zoom;
  FlickerPane pane{&zoom, nullptr};
  QImage stretched = Filled(4, 3, qRgb(255, 0, 0));
  QImage smooth = Filled(4, 4, qRgb(0, 0, 255));
};

TEST_F(Flicker, ShowsTheOtherThumbnailWhileHeldAndSaysWhichInALargeLabel) {
  EXPECT_EQ(Shown(), Text(text::kStretchDraw));
  EXPECT_EQ(OnScreen(), stretched);
  EXPECT_GE(pane.ShownLabel()->font().pixelSize(), 2 * 11);  // large: twice the form's text or more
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
  auto* model = pane.PairChoice()->model();
  const auto enabled = [model](int row) { return bool(model->flags(model->index(row, 0)) & Qt::ItemIsEnabled); };
  EXPECT_FALSE(enabled(1));
  EXPECT_FALSE(enabled(2));
  const QImage stretchedReference = Filled(4, 3, qRgb(9, 9, 9)), smoothReference = Filled(4, 4, qRgb(8, 8, 8));
  pane.SetReferences(stretchedReference, smoothReference);
  EXPECT_TRUE(enabled(1));
  EXPECT_TRUE(enabled(2));
  pane.SetPair(FlickerPane::Pair::ScaleImageAndReference);
  EXPECT_EQ(Shown(), Text(text::kScaleImage));
  pane.Toggle();
  EXPECT_EQ(Shown(), Text(text::kReference));
  EXPECT_EQ(OnScreen(), smoothReference);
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
      left.setPixel(x, y, qRgb(40 * x, 50 * y, 7));
      if (y < 4) right.setPixel(x, y, qRgb(7, 40 * x, 50 * y));
    }
  }
  pane.SetThumbnails(left, right);
  zoom.SetPictureSize(6, 5);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  zoom.SetZoom(5);
  const QRect viewBefore = pane.View()->geometry();
  const QImage before = pane.View()->grab().toImage();
  pane.Toggle();
  ASSERT_EQ(Shown(), Text(text::kScaleImage));
  EXPECT_EQ(pane.View()->geometry(), viewBefore);
  const QImage after = pane.View()->grab().toImage();
  const ZoomGeometry& geometry = zoom.Geometry();
  int compared = 0;
  for (int y = 0; y < geometry.ViewportHeight(); ++y) {
    for (int x = 0; x < geometry.ViewportWidth(); ++x) {
      const std::optional<PixelPoint> pixel = geometry.PixelAt({x, y});
      if (!pixel || pixel->y >= 4) continue;
      ASSERT_EQ(before.pixel(x, y) & 0xFFFFFF, left.pixel(pixel->x, pixel->y) & 0xFFFFFF) << x << "," << y;
      ASSERT_EQ(after.pixel(x, y) & 0xFFFFFF, right.pixel(pixel->x, pixel->y) & 0xFFFFFF) << x << "," << y;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 6 * 4 * 25);
}

// ---- The window ---------------------------------------------------------------------------

struct Thumbnails {
  Comparison comparison;
  QImage smooth, stretched;  // read with libpng, the oracle
};

class Window : public ::testing::Test {
 protected:
  // Makes both thumbnails of a picture with the real routines, as the main window does.
  Thumbnails Compare(const std::string& source, int size = 200) {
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
    window.ShowComparison(comparison);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::WaitUntil([this] { return !window.MeasuringFigures(); }));
  }

  test::TempDir dir;
  CompareWindow window{nullptr, QStringLiteral("Velmora")};
};

TEST_F(Window, IsTitledAfterTheSourceItsSizeAndTheThumbnailSize) {
  const std::string source = dir.File("landscape.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source, 150);
  ShowAndMeasure(made.comparison);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("landscape.png \u2014 300\u00d7202 \u2014 150 px \u2014 Velmora"));
  EXPECT_EQ(window.InfoLine()->text(), QStringLiteral("landscape.png \u00b7 PNG \u00b7 300 \u00d7 202 px"));
  EXPECT_EQ(CompareWindowTitle(QStringLiteral("/a/b.jpg"), QSize(), 50, QStringLiteral("Velmora")),
            QStringLiteral("b.jpg \u2014 ?\u00d7? \u2014 50 px \u2014 Velmora"));
}

// The figures of an enlargement judge another job than a reduction's: the line says so.
TEST_F(Window, InformationLineSaysWhenTheThumbnailsEnlargeAndByWhatFactor) {
  const std::string source = dir.File("small.png");
  test::WritePng(source, 40, 30, test::FineColumns);
  const Thumbnails made = Compare(source, 150);
  ShowAndMeasure(made.comparison);
  EXPECT_EQ(window.InfoLine()->text(),
            QStringLiteral("small.png \u00b7 PNG \u00b7 40 \u00d7 30 px \u00b7 enlarged 3.75\u00d7"));
}

struct VerdictCase {
  const char* name;
  int sourceWidth, sourceHeight, thumbWidth, thumbHeight;
  double smoothSsim, stretchedSsim;
  const char* text;
};

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

// The window's line is the tool's sentence for one picture: by more than the margin, or equal.
TEST_P(Verdict, NamesTheCloserMethodByMoreThanTheMargin) {
  const VerdictCase& c = GetParam();
  compare::QualityReport report;
  report.sourceWidth = c.sourceWidth;
  report.sourceHeight = c.sourceHeight;
  report.smooth.thumbnail = compare::MakeRgbImage(c.thumbWidth, c.thumbHeight);
  report.smooth.ssim = c.smoothSsim;
  report.stretched.ssim = c.stretchedSsim;
  EXPECT_EQ(VerdictText(report), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Figures, Verdict,
    ::testing::Values(VerdictCase{"ScaleImageCloser", 300, 200, 150, 100, 0.98213, 0.6171,
                                  "Reduction: ScaleImage is closer, by 0.3650 SSIM."},
                      VerdictCase{"StretchDrawCloser", 40, 30, 150, 113, 0.5, 0.9,
                                  "Enlargement: StretchDraw is closer, by 0.4000 SSIM."},
                      VerdictCase{"InsideTheMargin", 150, 100, 150, 100, 0.90012, 0.90438,
                                  "Kept at its size: ScaleImage and StretchDraw are equal, within 0.0050 SSIM."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, ShowsTheThumbnailFilesWithTheirSizesAndTheirFigures) {
  const std::string source = dir.File("photo.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source);
  ShowAndMeasure(made.comparison);

  EXPECT_EQ(window.StretchedPane()->View()->Picture(), made.stretched);
  EXPECT_EQ(window.SmoothPane()->View()->Picture(), made.smooth);
  EXPECT_EQ(window.StretchedPane()->Caption()->text(), Text(text::kStretchDraw));
  EXPECT_EQ(window.SmoothPane()->Caption()->text(), Text(text::kScaleImage));
  const auto bytes = [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).size(); };
  EXPECT_EQ(window.StretchedPane()->Details()->text(),
            ThumbnailDetails(made.stretched.size(), bytes(made.comparison.stretchedPath)));
  EXPECT_EQ(window.SmoothPane()->Details()->text(),
            ThumbnailDetails(made.smooth.size(), bytes(made.comparison.smoothPath)));
  EXPECT_TRUE(window.StretchedPane()->Details()->text().startsWith(QStringLiteral("200 \u00d7 ")));

  const compare::QualityReport report =
      compare::MeasureThumbnails(source, made.comparison.smoothPath, made.comparison.stretchedPath);
  EXPECT_EQ(window.StretchedPane()->Figures()->text(), FiguresText(report.stretched.psnr, report.stretched.ssim));
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), FiguresText(report.smooth.psnr, report.smooth.ssim));
  EXPECT_TRUE(window.Note()->isHidden());  // an opaque source
  EXPECT_FALSE(window.Progress()->isVisible());
  EXPECT_EQ(window.Verdict()->text(), VerdictText(report));
  // What the figures mean, where they are shown.
  EXPECT_TRUE(window.SmoothPane()->Figures()->toolTip().contains(QStringLiteral("higher is closer")));
  EXPECT_TRUE(window.SmoothPane()->Figures()->toolTip().contains(QStringLiteral("Mitchell filter in linear light")));

  // The reference in place of a thumbnail.
  QCheckBox* choice = window.SmoothPane()->ReferenceChoice();
  ASSERT_TRUE(choice->isEnabled());
  choice->click();
  EXPECT_EQ(window.SmoothPane()->View()->Picture().size(), made.smooth.size());
  EXPECT_NE(window.SmoothPane()->View()->Picture(), made.smooth);
  EXPECT_TRUE(window.SmoothPane()->Caption()->text().contains(Text(text::kReference)));
  // The header gives the reference's own size and says it is no file.
  EXPECT_EQ(window.SmoothPane()->Details()->text(), QStringLiteral("%1 \u00d7 %2 px \u00b7 reference, not a file")
                                                        .arg(made.smooth.width())
                                                        .arg(made.smooth.height()));
  choice->click();
  EXPECT_EQ(window.SmoothPane()->View()->Picture(), made.smooth);
  EXPECT_EQ(window.SmoothPane()->Details()->text(),
            ThumbnailDetails(made.smooth.size(), bytes(made.comparison.smoothPath)));
}

TEST_F(Window, NamesTheBackdropOfEachReferenceOfATransparentSource) {
  const std::string source = dir.File("glass.png");
  test::WritePngWithAlpha(source, 120, 90, [](int x, int y) {
    return (std::uint32_t(x * 2) << 24) | (std::uint32_t(y * 2) << 16) | 0x8040u;
  });
  const Thumbnails made = Compare(source, 60);
  ShowAndMeasure(made.comparison);
  EXPECT_FALSE(window.Note()->isHidden());
  // Then the figures as seen on a white page, which the verdict goes by.
  const compare::QualityReport report =
      compare::MeasureThumbnails(source, made.comparison.smoothPath, made.comparison.stretchedPath);
  ASSERT_TRUE(report.smoothSeen && report.stretchedSeen);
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
  const std::string source = dir.File("sweep.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source, 135);
  ShowAndMeasure(made.comparison);
  // Closed at first: no sweep runs until the pane is opened.
  EXPECT_FALSE(window.Sweep()->IsOpen());
  EXPECT_FALSE(window.Sweep()->Running());
  EXPECT_TRUE(window.Sweep()->Chart()->Points().empty());
  window.Sweep()->OpenButton()->click();
  EXPECT_TRUE(window.Sweep()->IsOpen());
  ASSERT_TRUE(test::WaitUntil([this] { return !window.Sweep()->Running(); }));

  const SweepChart* chart = window.Sweep()->Chart();
  std::vector<int> sizes;
  for (const SweepPoint& p : chart->Points()) sizes.push_back(p.size);
  EXPECT_EQ(sizes, SweepPane::SweepSizes(135));
  EXPECT_EQ(sizes.size(), 19u);  // every 10 px from 50 to 220, and 135
  // At the size viewed, the figures of the files shown above.
  const compare::QualityReport report =
      compare::MeasureThumbnails(source, made.comparison.smoothPath, made.comparison.stretchedPath);
  const auto viewed =
      std::find_if(chart->Points().begin(), chart->Points().end(), [](const auto& p) { return p.size == 135; });
  ASSERT_NE(viewed, chart->Points().end());
  EXPECT_EQ(viewed->smoothSsim, report.smooth.ssim);
  EXPECT_EQ(viewed->stretchedSsim, report.stretched.ssim);
  EXPECT_EQ(viewed->smoothPsnr, report.smooth.psnr);
  EXPECT_EQ(viewed->stretchedPsnr, report.stretched.psnr);
  EXPECT_TRUE(window.Sweep()->Status()->text().isEmpty());

  // Pointing reads a size's figures out.
  QTest::mouseMove(const_cast<SweepChart*>(chart), QPoint(chart->XOf(200), chart->height() / 2));
  ASSERT_TRUE(
      test::WaitUntil([this] { return window.Sweep()->ReadOut()->text().startsWith(QStringLiteral("200 px: ")); }));
  EXPECT_EQ(window.Sweep()->ReadOut()->text(), SweepReadOut(*chart->PointNear(chart->XOf(200))));
  window.Sweep()->PsnrChoice()->click();
  EXPECT_TRUE(chart->ShowingPsnr());
}

TEST_F(Window, ClickingASizeShowsItsThumbnailsMadeInMemoryAndWritesNothing) {
  const std::string source = dir.File("click.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source, 200);
  window.Sweep()->SetOpen(true);
  ShowAndMeasure(made.comparison);
  ASSERT_TRUE(
      test::WaitUntil([this] { return !window.Sweep()->Running() && !window.Sweep()->Chart()->Points().empty(); }));
  const auto files = [this] {
    return std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator());
  };
  const auto before = files();

  SweepChart* chart = const_cast<SweepChart*>(window.Sweep()->Chart());
  QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->XOf(60), chart->height() / 2));
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MakingSize() && !window.MeasuringFigures(); }));
  EXPECT_EQ(window.SmoothPane()->View()->Picture().size(), QSize(60, 40));
  EXPECT_EQ(window.StretchedPane()->View()->Picture().size(), QSize(60, 40));
  EXPECT_TRUE(window.SmoothPane()->Details()->text().endsWith(QStringLiteral("not written to disk")));
  EXPECT_FALSE(window.Note()->isHidden());
  EXPECT_TRUE(window.Note()->text().startsWith(Text(text::kInMemory).arg(60)));
  const compare::QualityReport report = compare::MeasureSize(source, 60);
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), FiguresText(report.smooth.psnr, report.smooth.ssim));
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
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    test::WriteBytes(rotated, jpeg);
  }
  for (const auto& [source, expected] :
       {std::pair{animated, QStringLiteral("GIF of 3 frames: both methods use the first only")},
        std::pair{rotated, QStringLiteral("stored rotated 90\u00b0; both methods use the stored pixels")}}) {
    ShowAndMeasure(Compare(source, 60).comparison);
    ASSERT_TRUE(test::WaitUntil([this] { return window.PictureNotesLine()->isVisible(); })) << source;
    EXPECT_EQ(window.PictureNotesLine()->text(), expected);
  }
  EXPECT_EQ(PictureNotesText({.frames = 1, .orientation = 1, .colourProfile = "Adobe RGB (1998)"}),
            QStringLiteral("Adobe RGB (1998) profile: shown without colour management"));
}

TEST_F(Window, PanesOfThumbnailsAPixelApartShowTheSameRegion) {
  // 300 x 202 at 200: the smooth thumbnail rounds 134.67 to 135 rows, the stretched one cuts to 134.
  const std::string source = dir.File("apart.png");
  test::WritePng(source, 300, 202, test::FineColumns);
  const Thumbnails made = Compare(source);
  ASSERT_EQ(made.smooth.height(), 135);
  ASSERT_EQ(made.stretched.height(), 134);
  ShowAndMeasure(made.comparison);
  EXPECT_EQ(window.Zoom()->Geometry().PictureWidth(), 200);
  EXPECT_EQ(window.Zoom()->Geometry().PictureHeight(), 135);
  window.Zoom()->SetZoom(3);
  window.Zoom()->PanBy(-50, -70);
  const ZoomGeometry& geometry = window.Zoom()->Geometry();
  const QImage stretchedShown = window.StretchedPane()->View()->grab().toImage();
  const QImage smoothShown = window.SmoothPane()->View()->grab().toImage();
  for (int y = 0; y < geometry.ViewportHeight(); y += 7) {
    for (int x = 0; x < geometry.ViewportWidth(); x += 5) {
      const std::optional<PixelPoint> pixel = geometry.PixelAt({x, y});
      if (!pixel) continue;
      ASSERT_EQ(smoothShown.pixel(x, y) & 0xFFFFFF, made.smooth.pixel(pixel->x, pixel->y) & 0xFFFFFF);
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
  window.Zoom()->SetZoom(1);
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
  QTest::keyPress(view, Qt::Key_Space);
  EXPECT_EQ(flicker->ShownName(), Text(text::kScaleImage));
  QTest::keyRelease(view, Qt::Key_Space);
  EXPECT_EQ(flicker->ShownName(), Text(text::kStretchDraw));
  QTest::keyClick(view, Qt::Key_F);
  EXPECT_EQ(flicker->ShownName(), Text(text::kScaleImage));
}

// Tab and Shift+Tab as a keyboard gives them: to whichever widget has the focus.
void PressToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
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
                                       window.Difference()->View()};
  for (QWidget* control : order) {
    ASSERT_NE(control, nullptr);
    // What an assistive tool reads out for it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->metaObject()->className();
  }
  // The flicker pane's picture has the focus when the window opens.
  ASSERT_EQ(QApplication::focusWidget(), window.Flicker()->View());
  const auto focusedControl = [] {
    QWidget* focused = QApplication::focusWidget();
    // The threshold box gives the focus to the line edit inside it.
    if (focused != nullptr && focused->parentWidget() != nullptr &&
        qobject_cast<QSpinBox*>(focused->parentWidget()) != nullptr)
      return focused->parentWidget();
    return focused;
  };
  const std::size_t start = 9;  // the flicker view's place in the order
  for (std::size_t step = 1; step <= order.size(); ++step) {
    PressToFocus(Qt::Key_Tab);
    EXPECT_EQ(focusedControl(), order[(start + step) % order.size()]) << "Tab " << step;
  }
  for (std::size_t step = 1; step <= order.size(); ++step) {
    PressToFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedControl(), order[(start + order.size() - step) % order.size()]) << "Shift+Tab " << step;
  }

  // Controls work from the keyboard: Space on the reference box, arrows in the pair list.
  while (focusedControl() != window.SmoothPane()->ReferenceChoice()) PressToFocus(Qt::Key_Tab);
  PressToFocus(Qt::Key_Space);
  EXPECT_TRUE(window.SmoothPane()->ReferenceChoice()->isChecked());
  while (focusedControl() != window.Flicker()->PairChoice()) PressToFocus(Qt::Key_Tab);
  PressToFocus(Qt::Key_Down);
  EXPECT_EQ(window.Flicker()->CurrentPair(), FlickerPane::Pair::StretchDrawAndReference);
  PressToFocus(Qt::Key_F);  // the swap from a control that types nothing
  EXPECT_EQ(window.Flicker()->ShownName(), Text(text::kReference));

  // In the threshold box digits and + are typed, and Ctrl++, Ctrl+- and Ctrl+0 still zoom.
  while (focusedControl() != window.Difference()->ThresholdChoice()) PressToFocus(Qt::Key_Tab);
  window.Zoom()->SetZoom(2);
  PressToFocus(Qt::Key_A, Qt::ControlModifier);
  PressToFocus(Qt::Key_7);
  EXPECT_EQ(window.Difference()->Threshold(), 7);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 2);
  PressToFocus(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 3);
  PressToFocus(Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 4);
  PressToFocus(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 3);
  PressToFocus(Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(window.Zoom()->Geometry().Fitting());
  EXPECT_EQ(window.Difference()->Threshold(), 7);
  EXPECT_EQ(focusedControl(), window.Difference()->ThresholdChoice());
}

TEST_F(Window, DraggingPansEveryPane) {
  const std::string source = dir.File("drag.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  ShowAndMeasure(Compare(source).comparison);
  window.Zoom()->SetZoom(8);
  const PixelPoint before = window.Zoom()->Geometry().Offset();
  PictureView* view = window.Flicker()->View();
  const QPoint from = view->rect().center();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(view, from + QPoint(-30, -20));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(-30, -20));
  const qreal ratio = view->devicePixelRatioF();
  const PixelPoint after = window.Zoom()->Geometry().Offset();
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
  EXPECT_TRUE(text.contains(Text(text::kReference))) << text.toStdString();
}

TEST_F(Window, ShowsProgressOnlyWhileSlowFiguresAreWorkedOutAndShowsTheFiguresOfTheNewestComparison) {
  const std::string source = dir.File("slow.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  const Thumbnails first = Compare(source, 200);
  const std::string other = dir.File("other.png");
  test::WritePng(other, 120, 200, test::FineColumns);
  const Thumbnails second = Compare(other, 100);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> calls = 0;
  window.ReplaceQualityMeasure([released, &calls](const std::string& s, const std::string& a, const std::string& b) {
    ++calls;
    released.wait();
    return compare::MeasureThumbnails(s, a, b);
  });
  window.ShowComparison(first.comparison);
  window.show();
  EXPECT_TRUE(window.MeasuringFigures());
  EXPECT_FALSE(window.Progress()->isVisible());  // not at once: quick figures show no bar
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), Text(text::kMeasuring));
  EXPECT_TRUE(test::WaitUntil([this] { return window.Progress()->isVisible(); }));
  // The window answers meanwhile: the zoom goes on working.
  window.Zoom()->SetZoom(5);
  EXPECT_EQ(window.Zoom()->Geometry().Zoom(), 5);
  window.ShowComparison(second.comparison);  // a newer comparison while the first is measured
  release.set_value();
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MeasuringFigures(); }));
  EXPECT_FALSE(window.Progress()->isVisible());
  const compare::QualityReport report =
      compare::MeasureThumbnails(other, second.comparison.smoothPath, second.comparison.stretchedPath);
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), FiguresText(report.smooth.psnr, report.smooth.ssim));
  EXPECT_EQ(calls.load(), 2);
}

TEST_F(Window, WorksOutTheFiguresOfTheSameComparisonOnceAndAgainWhenItsFilesChange) {
  const std::string source = dir.File("again.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  const Thumbnails made = Compare(source);
  std::atomic<int> calls = 0;
  window.ReplaceQualityMeasure([&calls](const std::string& s, const std::string& a, const std::string& b) {
    ++calls;
    return compare::MeasureThumbnails(s, a, b);
  });
  ShowAndMeasure(made.comparison);
  const QString figures = window.SmoothPane()->Figures()->text();
  window.close();
  ShowAndMeasure(made.comparison);  // opened again for the same comparison
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(window.SmoothPane()->Figures()->text(), figures);
  EXPECT_TRUE(window.SmoothPane()->ReferenceChoice()->isEnabled());

  // The same source and size compared again later: the files are new.
  test::WritePng(source, 300, 200, [](int x, int y) { return std::uint32_t(x * y) & 0xFFFFFFu; });
  ShowAndMeasure(Compare(source).comparison);
  EXPECT_EQ(calls.load(), 2);
}

TEST_F(Window, SaysWhyThereAreNoFigures) {
  const std::string source = dir.File("fails.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  window.ReplaceQualityMeasure(
      [](const std::string&, const std::string&, const std::string&) -> compare::QualityReport {
        throw std::runtime_error("Out of system resources");
      });
  ShowAndMeasure(Compare(source).comparison);
  EXPECT_EQ(window.SmoothPane()->Figures()->text(),
            Text(text::kFiguresFailed).arg(QStringLiteral("Out of system resources")));
  EXPECT_FALSE(window.SmoothPane()->ReferenceChoice()->isEnabled());
}

}  // namespace
}  // namespace velmora::app
