// The comparison window reads its files off the interface thread by the tool's rules: no open
// waits for a FIFO, and a thumbnail file larger than any thumbnail is refused, not decoded.
#include "comparison_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <atomic>
#include <functional>
#include <string>

#include "compare_texts.h"
#include "compare_window.h"
#include "support/png_builder.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"
#include "window_fixtures.h"

namespace velmora::app {
namespace {

// A hang is a failure, not a test that never ends: the alarm ends the test program.
class HangGuard {
 public:
  // SIGALRM ends the process after 60 seconds unless the destructor calls alarm(0) first. A
  // process has one such alarm, so a second guard in the same scope would reset the first one's
  // time.
  HangGuard() { ::alarm(60); }
  ~HangGuard() { ::alarm(0); }
};

// What a test starts from: the comparison handed to the code under test, and the source path again
// as a std::string for the file helpers.
struct Made {
  Comparison comparison;
  std::string source;
};

// Makes a real comparison: writes picture.png into dir and has both thumbnail routines run on it
// at size 200. The files are intact on return, so a test swaps one of them afterwards, as if it
// had changed between the comparison and the reading.
Made Compare(const test::TempDir& dir, int width, int height) {
  Made made;
  made.source = dir.File("picture.png");
  test::WritePng(made.source, width, height, test::FineColumns);
  made.comparison.sourcePicture = QString::fromStdString(made.source);
  made.comparison.thumbSize = 200;
  made.comparison.smoothPath = thumbnail::MakeThumbScaleImage(made.source, 200);
  made.comparison.stretchedPath = thumbnail::MakeThumbStretchDraw(made.source, 200);
  return made;
}

// The old file has to go first, since mkfifo fails on a path that exists. A failed ASSERT returns
// from this helper alone; the calling test runs on, marked as failed.
void ReplaceByFifo(const std::string& path) {
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

// The four arg calls fill the text's markers from the lowest number up: file name, width, height,
// then 220, the largest side a thumbnail may have.
QString TooLarge(const char* name, int width, int height) {
  return QString::fromUtf8(text::kThumbnailTooLarge).arg(QString::fromUtf8(name)).arg(width).arg(height).arg(220);
}

struct FilesCase {
  const char* name;
  std::function<void(const Made&)> change;  // after the comparison
  bool sourceSizeKnown;
  bool thumbnailsShown;
  // A null function is what the test takes as no error expected; otherwise it is called while the
  // test runs to build the text.
  std::function<QString()> error;  // empty when none
};

class FilesAfterAChange : public ::testing::TestWithParam<FilesCase> {};

TEST_P(FilesAfterAChange, AreReadWithoutWaitingAndThumbnailsAboveTheLargestSizeAreRefused) {
  const FilesCase& c = GetParam();
  const HangGuard guard;
  const test::TempDir dir;
  const Made made = Compare(dir, 300, 200);
  // The change has to come after Compare, which needs a readable source, and before the read.
  c.change(made);
  const ComparisonFiles files = ReadComparisonFiles(made.comparison);
  // A default QSize is invalid (-1 by -1), which is how an unread source size shows.
  EXPECT_EQ(files.sourceSize.isValid(), c.sourceSizeKnown);
  if (c.sourceSizeKnown) EXPECT_EQ(files.sourceSize, QSize(300, 200));
  // False as soon as one of the two is missing, so this line does not tell which was refused; the
  // error text below names the file.
  EXPECT_EQ(!files.smooth.isNull() && !files.stretched.isNull(), c.thumbnailsShown);
  if (c.error) {
    EXPECT_EQ(files.error, c.error());
  } else {
    EXPECT_TRUE(files.error.isEmpty()) << files.error.toStdString();
  }
}

// The sizes close in on the limit from both sides: 221 by 10 is refused although it has few
// pixels, because one side is over 220, while 220 by 220 passes. A source that cannot be read
// costs its size but is no error, and both thumbnails are still shown.
INSTANTIATE_TEST_SUITE_P(
    Changes, FilesAfterAChange,
    ::testing::Values(
        FilesCase{"Nothing", [](const Made&) {}, true, true, nullptr},
        FilesCase{"SourceReplacedByAFifo", [](const Made& m) { ReplaceByFifo(m.source); }, false, true, nullptr},
        FilesCase{
            "StretchedThumbnailSwappedForALargePicture",
            [](const Made& m) { test::WriteBytes(m.comparison.stretchedPath, test::ZeroRowsPng(4000, 3000, 8, 2)); },
            true, false, [] { return TooLarge("thumb1_picture.png", 4000, 3000); }},
        FilesCase{"SmoothThumbnailOneSideAboveTheLargest",
                  [](const Made& m) { test::WriteBytes(m.comparison.smoothPath, test::ZeroRowsPng(221, 10, 8, 2)); },
                  true, false, [] { return TooLarge("thumb_picture.png", 221, 10); }},
        FilesCase{"ThumbnailsOfTheLargestSize",
                  [](const Made& m) {
                    // Both sides exactly at the limit, in both files, so a comparison written as
                    // "220 or more" would fail here.
                    test::WriteBytes(m.comparison.smoothPath, test::ZeroRowsPng(220, 220, 8, 2));
                    test::WriteBytes(m.comparison.stretchedPath, test::ZeroRowsPng(220, 220, 8, 2));
                  },
                  true, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A thumbnail replaced by a FIFO: not opened for reading as one, and the reader says why.
TEST(FilesOfAFifoThumbnail, AreRefusedWithoutWaiting) {
  const HangGuard guard;
  const test::TempDir dir;
  const Made made = Compare(dir, 300, 200);
  ReplaceByFifo(made.comparison.stretchedPath);
  const ComparisonFiles files = ReadComparisonFiles(made.comparison);
  EXPECT_TRUE(files.stretched.isNull());
  // Only the file name is looked for, so the rest of the wording may change without breaking this
  // test.
  EXPECT_TRUE(files.error.contains(QStringLiteral("thumb1_picture.png"))) << files.error.toStdString();
}

// Members are destroyed in reverse order, so the window is gone before dir is. The counter is
// atomic because a measurement may run on another thread than the test's.
class WindowUnderAttack : public ::testing::Test {
 protected:
  test::TempDir dir;
  CompareWindow window{nullptr, QStringLiteral("Velmora")};
  std::atomic<int> measured = 0;

  // Puts a counter in front of the real measurement and passes its result on unchanged. Call it
  // before ShowComparison, or a measurement already begun is not counted.
  void CountMeasurements() {
    window.ReplaceQualityMeasure([this](const std::string& s, const std::string& a, const std::string& b) {
      ++measured;
      return MeasureComparisonThumbnails(s, a, b);
    });
  }
};

TEST_F(WindowUnderAttack, ASourceReplacedByAFifoLeavesTheWindowAnswering) {
  const HangGuard guard;
  const Made made = Compare(dir, 300, 200);
  ReplaceByFifo(made.source);
  window.ShowComparison(made.comparison);  // returns: nothing is opened here
  window.show();
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MeasuringFigures(); }));
  // The question marks stand where the source's size would be, as it could not be read from the
  // FIFO.
  EXPECT_EQ(window.windowTitle(), QStringLiteral("picture.png — ?×? — 200 px — Velmora"));
  EXPECT_FALSE(window.Note()->isVisible());  // the thumbnails are there; only the figures fail
}

TEST_F(WindowUnderAttack, AThumbnailSwappedForALargePictureIsRefusedWithAMessageAndNotMeasured) {
  const HangGuard guard;
  CountMeasurements();
  const Made made = Compare(dir, 300, 200);
  test::WriteBytes(made.comparison.stretchedPath, test::ZeroRowsPng(4000, 3000, 8, 2));
  window.ShowComparison(made.comparison);
  window.show();
  ASSERT_TRUE(test::WaitUntil([this] { return !window.MeasuringFigures(); }));
  // The window wraps the reader's own message in its general one, so the note names the file, its
  // size and the limit.
  EXPECT_EQ(window.Note()->text(),
            QString::fromUtf8(text::kThumbnailsFailed).arg(TooLarge("thumb1_picture.png", 4000, 3000)));
  // Zero shows that the refusal also skips the measurement, which would have to read the same
  // large file again.
  EXPECT_EQ(measured.load(), 0);
}

TEST(MeasuringComparisonThumbnails, RefusesAThumbnailAboveTheLargestSizeBeforeDecodingIt) {
  const test::TempDir dir;
  const Made made = Compare(dir, 300, 200);
  test::WriteBytes(made.comparison.smoothPath, test::ZeroRowsPng(4000, 3000, 8, 2));
  try {
    MeasureComparisonThumbnails(made.source, made.comparison.smoothPath, made.comparison.stretchedPath);
    // FAIL records the failure and returns from the test; with the default settings it does not
    // throw, so the handler below sees just what the measurement threw.
    FAIL() << "measured";
  } catch (const std::exception& error) {
    // The same text as the reader's, so both ways to a thumbnail apply the one limit of 220.
    EXPECT_EQ(QString::fromUtf8(error.what()), TooLarge("thumb_picture.png", 4000, 3000));
  }
}

}  // namespace
}  // namespace velmora::app
