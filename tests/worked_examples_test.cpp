// The worked examples of both thumbnail routines, checked through the routines themselves on
// BMP sources built in code: thumbnail sizes, which source pixels make each thumbnail pixel,
// the failures, the absorbed save failure and the extensions that make no thumbnail.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/reference_thumbs.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora {
namespace {

using test::ref::Image;
using test::ref::Picture;
using test::ref::Rgb;

enum class Routine { Smooth, Stretched };

const char* Prefix(Routine routine) { return routine == Routine::Smooth ? "thumb_" : "thumb1_"; }
const char* RoutineName(Routine routine) { return routine == Routine::Smooth ? "Smooth" : "Stretched"; }

std::string RunRoutine(Routine routine, const std::string& source, int thumbSize) {
  return routine == Routine::Smooth ? thumbnail::MakeThumbScaleImage(source, thumbSize)
                                    : thumbnail::MakeThumbStretchDraw(source, thumbSize);
}

// Every file and folder under root, relative to it.
std::set<std::string> ListTree(const std::filesystem::path& root) {
  // Relative names in a set, so two listings compare equal whatever the folder's path and the
  // order the file system gives. Stray temporary files show up as well as thumbnails; contents are
  // not compared.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    names.insert(std::filesystem::relative(entry.path(), root).string());
  return names;
}

// Writes the picture as picture.bmp in a fresh folder, runs the routine and reads its file back.
Image ThumbnailOf(Routine routine, const Picture& picture, int thumbSize) {
  test::TempDir dir;
  const std::string source = dir.File("picture.bmp");
  test::WriteBytes(source, test::ref::EncodeBmp(picture));
  const std::string result = RunRoutine(routine, source, thumbSize);
  // Thrown, not asserted: GoogleTest's ASSERT macros return void and can't be used in a function
  // that returns an Image. An empty result, meaning no file, also ends here, before ReadBytes is
  // given the path.
  if (result != dir.File(std::string(Prefix(routine)) + "picture.png"))
    throw std::runtime_error("unexpected result path \"" + result + "\"");
  return test::ref::DecodePng(test::ReadBytes(result));
}

std::string Describe(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// --- Sizes ---------------------------------------------------------------------------------

struct SizeCase {
  Routine routine;
  int width, height, thumbSize, thumbWidth, thumbHeight;
};

class ThumbnailSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ThumbnailSize, LongerSideBecomesTheThumbnailSize) {
  const SizeCase& c = GetParam();
  const Picture picture = test::ref::MakePicture(c.width, c.height, 24, test::ref::Pattern::Random, false, 1);
  const Image thumb = ThumbnailOf(c.routine, picture, c.thumbSize);
  EXPECT_EQ(thumb.width, c.thumbWidth);
  EXPECT_EQ(thumb.height, c.thumbHeight);
}

// The two roundings side by side: 640 x 480 at 50 gives a height of 37.5, which the smooth one
// takes to 38 and the stretched one cuts to 37. 400 x 101 at 200 gives 50.5, and 50 from both,
// since 50 is even.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ThumbnailSize,
    ::testing::Values(
        // The smooth one takes the shorter side to the nearest pixel, a half to even.
        SizeCase{Routine::Smooth, 300, 300, 200, 200, 200}, SizeCase{Routine::Smooth, 400, 101, 200, 200, 50},
        SizeCase{Routine::Smooth, 640, 480, 50, 50, 38}, SizeCase{Routine::Smooth, 400, 300, 200, 200, 150},
        SizeCase{Routine::Smooth, 100, 80, 220, 220, 176}, SizeCase{Routine::Smooth, 200, 150, 200, 200, 150},
        SizeCase{Routine::Smooth, 1, 100, 200, 2, 200}, SizeCase{Routine::Smooth, 1, 150, 220, 1, 220},
        SizeCase{Routine::Smooth, 1, 300, 200, 1, 200}, SizeCase{Routine::Smooth, 10, 210, 200, 10, 200},
        SizeCase{Routine::Smooth, 300, 1, 200, 200, 1}, SizeCase{Routine::Smooth, 1000, 1000, 50, 50, 50},
        SizeCase{Routine::Smooth, 1000, 1000, 220, 220, 220}, SizeCase{Routine::Smooth, 1, 1, 50, 50, 50},
        SizeCase{Routine::Smooth, 1, 1, 220, 220, 220}, SizeCase{Routine::Smooth, 1000, 333, 200, 200, 67},
        SizeCase{Routine::Smooth, 333, 1000, 200, 67, 200},
        // The stretched one cuts the shorter side down; a square takes the width branch.
        SizeCase{Routine::Stretched, 1024, 768, 200, 200, 150}, SizeCase{Routine::Stretched, 768, 1024, 200, 150, 200},
        SizeCase{Routine::Stretched, 1000, 333, 200, 200, 66}, SizeCase{Routine::Stretched, 333, 1000, 200, 66, 200},
        SizeCase{Routine::Stretched, 500, 500, 120, 120, 120}, SizeCase{Routine::Stretched, 40, 30, 200, 200, 150},
        SizeCase{Routine::Stretched, 400, 101, 200, 200, 50}, SizeCase{Routine::Stretched, 640, 480, 50, 50, 37}),
    [](const ::testing::TestParamInfo<SizeCase>& info) {
      const SizeCase& c = info.param;
      return std::string(RoutineName(c.routine)) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height) +
             "_at" + std::to_string(c.thumbSize);
    });

// --- A thumbnail side of 0 and a 0 x 0 picture ---------------------------------------------

struct SideZeroCase {
  Routine routine;
  int width, height, thumbSize;
};

void PrintTo(const SideZeroCase& c, std::ostream* out) {
  *out << RoutineName(c.routine) << " " << c.width << " x " << c.height << " at " << c.thumbSize;
}

class SideZero : public ::testing::TestWithParam<SideZeroCase> {};

TEST_P(SideZero, FailsNamingBothSizesAndWritesNothing) {
  const SideZeroCase& c = GetParam();
  test::TempDir dir;
  const std::string source = dir.File("thin.bmp");
  test::WriteBytes(source, test::ref::EncodeBmp(
                               test::ref::MakePicture(c.width, c.height, 24, test::ref::Pattern::Random, false, 3)));
  // A std::exception of whatever type will do, but its message must hold both sizes, as "1 x 400"
  // and "200" for the first case. ADD_FAILURE doesn't stop the test, so the folder is still
  // checked after a call that returned.
  try {
    const std::string result = RunRoutine(c.routine, source, c.thumbSize);
    ADD_FAILURE() << "no exception; result \"" << result << "\"";
  } catch (const std::exception& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(std::to_string(c.width) + " x " + std::to_string(c.height)), std::string::npos) << what;
    EXPECT_NE(what.find(std::to_string(c.thumbSize)), std::string::npos) << what;
  }
  EXPECT_EQ(ListTree(dir.Path()), std::set<std::string>{"thin.bmp"});
}

// 1000 x 1 at 50 makes a height of 0.05, and 1000 x 4 at 200 one of 0.8. The smooth rule would
// take 0.8 to 1, so that case is for the stretched one, which cuts it to 0.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, SideZero,
                         ::testing::Values(SideZeroCase{Routine::Smooth, 1, 400, 200},  // width 0.5 goes to 0
                                           SideZeroCase{Routine::Smooth, 1000, 1, 50},
                                           SideZeroCase{Routine::Stretched, 1000, 4, 200},
                                           SideZeroCase{Routine::Stretched, 1, 400, 200}),
                         [](const auto& info) {
                           const SideZeroCase& c = info.param;
                           return std::string(RoutineName(c.routine)) + "_" + std::to_string(c.width) + "x" +
                                  std::to_string(c.height) + "_at" + std::to_string(c.thumbSize);
                         });

struct EmptyFileCase {
  Routine routine;
  // The whole message, compared as text: the two routines fail in different words.
  const char* message;
};

class EmptyBmp : public ::testing::TestWithParam<EmptyFileCase> {};

TEST_P(EmptyBmp, LoadsAsZeroByZeroThenFailsTheDivision) {
  const EmptyFileCase& c = GetParam();
  test::TempDir dir;
  const std::string source = dir.File("empty.bmp");
  // Writes a file of no bytes at all. It isn't refused as a damaged BMP: the message expected is
  // that of a division by a side of 0.
  test::WriteBytes(source, {});
  try {
    const std::string result = RunRoutine(c.routine, source, 200);
    ADD_FAILURE() << "no exception; result \"" << result << "\"";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
  EXPECT_EQ(ListTree(dir.Path()), std::set<std::string>{"empty.bmp"});
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, EmptyBmp,
                         ::testing::Values(EmptyFileCase{Routine::Smooth, "Floating point division by zero"},
                                           EmptyFileCase{Routine::Stretched, "Division by zero"}),
                         [](const auto& info) { return std::string(RoutineName(info.param.routine)); });

// --- Which source pixels make a smooth thumbnail pixel -------------------------------------

struct Block {
  int first, count;
};

// 300 -> 200 with the factor just below 2/3: blocks of two and one in turn (0-1, 2, 3-4, 5 ...).
Block ExpectedBlock(int i) { return i % 2 == 0 ? Block{3 * i / 2, 2} : Block{(3 * i + 1) / 2, 1}; }

TEST(SmoothShrink, ThreeHundredGoesInBlocksOfTwoAndOneBothWays) {
  // Columns and rows are told apart by their values: 2 x (position mod 120) in red and green,
  // and the 120-wide segment in blue. A block of two gives an odd mean, a block of one an even.
  const Picture picture = test::ref::MakeDirectPicture(300, 300, [](int x, int y) {
    // 2 * 119 = 238 is the largest red or green and 10 * 2 + 50 * 2 = 120 the largest blue, so
    // nothing wraps in a byte. The segments start at 120 and 240, both multiples of 3 and so the
    // start of a block of two: no block crosses a segment, and a block has one blue.
    return Rgb{std::uint8_t(2 * (x % 120)), std::uint8_t(2 * (y % 120)), std::uint8_t(10 * (x / 120) + 50 * (y / 120))};
  });
  const Image thumb = ThumbnailOf(Routine::Smooth, picture, 200);
  ASSERT_EQ(thumb.width, 200);
  ASSERT_EQ(thumb.height, 200);
  // Neighbours differ by 2, so positions 3 and 4, with 6 and 8, have the mean 7, while position 5
  // alone gives 10. Red changes along the columns alone and green along the rows alone, so the
  // mean over a rectangle of pixels needs one axis for each channel.
  auto meanOf = [](Block b) { return std::uint8_t(2 * (b.first % 120) + (b.count == 2 ? 1 : 0)); };
  int mismatches = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      const Block bx = ExpectedBlock(x), by = ExpectedBlock(y);
      const Rgb want{meanOf(bx), meanOf(by), std::uint8_t(10 * (bx.first / 120) + 50 * (by.first / 120))};
      // The count goes up for each wrong pixel, but just the first five are written out; && tests
      // the colour first, so a right pixel isn't counted.
      if (thumb.At(x, y) != want && mismatches++ < 5) {
        ADD_FAILURE() << "thumbnail (" << x << ", " << y << ") should be the mean of columns " << bx.first << ".."
                      << bx.first + bx.count - 1 << " and rows " << by.first << ".." << by.first + by.count - 1
                      << ": expected " << Describe(want) << ", got " << Describe(thumb.At(x, y));
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(SmoothShrink, TwoByTwoMeansRoundHalfToEven) {
  // 400 x 300 at 200: factor 0.5, every thumbnail pixel is the mean of a 2 x 2 block.
  // Red 10, 11, 10, 11 -> 10; green 11, 12, 11, 12 -> 12; blue across rows 21, 21, 22, 22 -> 22.
  const Picture picture = test::ref::MakeDirectPicture(400, 300, [](int x, int y) {
    return Rgb{std::uint8_t(10 + x % 2), std::uint8_t(11 + x % 2), std::uint8_t(21 + y % 2)};
  });
  const Image thumb = ThumbnailOf(Routine::Smooth, picture, 200);
  ASSERT_EQ(thumb.width, 200);
  ASSERT_EQ(thumb.height, 150);
  // The means are 10.5, 11.5 and 21.5. Rounding halves up would give red 11, and rounding them
  // down green 11 and blue 21, so the three channels together leave half to even.
  const Rgb want{10, 12, 22};
  const auto wrong = std::find_if(thumb.pixels.begin(), thumb.pixels.end(), [&](Rgb c) { return c != want; });
  // The message is built only on failure, so *wrong isn't read when find_if has returned the end.
  EXPECT_TRUE(wrong == thumb.pixels.end())
      << "pixel " << (wrong - thumb.pixels.begin()) << " is " << Describe(*wrong) << ", expected " << Describe(want);
}

// --- The partly blended enlargement: 100 x 80 at 220, r = 2.2 ------------------------------

struct ColumnCase {
  int x;
  Rgb colour;
  const char* what;
};

class SmoothEnlargeColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(SmoothEnlargeColumns, BlendOrRepeat) {
  // Source column 0 is red 220, column 1 green 220, column 2 blue 220, the rest black, so each
  // channel of a thumbnail pixel is 220 times the weight its source column gets.
  static const Image thumb = ThumbnailOf(
      Routine::Smooth,
      test::ref::MakeDirectPicture(
          100, 80,
          [](int x, int) {
            return Rgb{std::uint8_t(x == 0 ? 220 : 0), std::uint8_t(x == 1 ? 220 : 0), std::uint8_t(x == 2 ? 220 : 0)};
          }),
      220);
  // The thumbnail above is static: the first case to run makes it and the later ones read the same
  // image, since they differ just in the column they look at.
  const ColumnCase& c = GetParam();
  ASSERT_EQ(thumb.width, 220);
  ASSERT_EQ(thumb.height, 176);
  for (int y : {0, 87, 175})
    EXPECT_EQ(thumb.At(c.x, y), c.colour) << c.what << ", row " << y << ": got " << Describe(thumb.At(c.x, y));
}

// A thumbnail column x sits at x / 2.2 in the source: column 1 at 5/11, column 3 at 1 4/11, column
// 5 at 2 3/11, and the fraction is the weight of the right neighbour. As 220 is a multiple of 11
// the products are whole: 220 * 6/11 = 120 and 220 * 5/11 = 100. Columns 2 and 4, at 0.91 and
// 1.82, are expected unblended, as the next source column.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, SmoothEnlargeColumns,
    ::testing::Values(ColumnCase{0, {220, 0, 0}, "column 0 is source column 0"},
                      ColumnCase{1, {120, 100, 0}, "column 1 blends source columns 0 and 1 at 6/11 and 5/11"},
                      ColumnCase{2, {0, 220, 0}, "column 2 repeats source column 1"},
                      ColumnCase{3, {0, 140, 80}, "column 3 blends source columns 1 and 2 at 7/11 and 4/11"},
                      ColumnCase{4, {0, 0, 220}, "column 4 repeats source column 2"},
                      ColumnCase{5, {0, 0, 160}, "column 5 blends source columns 2 and 3 at 8/11 and 3/11"},
                      ColumnCase{6, {0, 0, 0}, "column 6 repeats source column 3"}),
    [](const auto& info) { return "Column" + std::to_string(info.param.x); });

TEST(SmoothEnlarge, LastRowsReadOnlySourceRow79) {
  // Row n is 3n in red: row 78 is 234, row 79 is 237.
  const Image thumb = ThumbnailOf(Routine::Smooth,
                                  test::ref::MakeDirectPicture(100, 80,
                                                               [](int, int y) {
                                                                 // Steps of 3 make a small weight visible: 2/11 of
                                                                 // the way from 234 to 237 is 234.55, which rounds to
                                                                 // 235, where row 78 alone would give 234. The
                                                                 // largest value, 3 * 79 = 237, still fits a byte.
                                                                 return Rgb{std::uint8_t(3 * y), 0, 0};
                                                               }),
                                  220);
  // Thumbnail row 172 sits at 172 / 2.2 = 78.18 in the source, that is 2/11 past row 78. The rows
  // after it are nearer the end and must not reach for a source row 80.
  ASSERT_EQ(thumb.height, 176);
  struct RowCase {
    int y, red;
  };
  // Row 172 blends rows 78 and 79 at 9/11 and 2/11 (234.5 -> 235); rows 173 to 175 are row 79 alone.
  for (const RowCase& r : {RowCase{172, 235}, RowCase{173, 237}, RowCase{174, 237}, RowCase{175, 237}})
    for (int x : {0, 101, 219}) EXPECT_EQ(thumb.At(x, r.y).r, r.red) << "thumbnail row " << r.y << ", column " << x;
}

// --- A ratio of 1: the source pixel for pixel, the last row repeated -----------------------

struct RatioOneCase {
  int width, height, thumbSize, bitsPerPixel, thumbHeight;
};

void PrintTo(const RatioOneCase& c, std::ostream* out) {
  *out << c.width << " x " << c.height << " at " << c.thumbSize << ", " << c.bitsPerPixel << " bits";
}

class SmoothRatioOne : public ::testing::TestWithParam<RatioOneCase> {};

TEST_P(SmoothRatioOne, CopiesTheSourceAndRepeatsItsLastRow) {
  const RatioOneCase& c = GetParam();
  const Picture picture =
      test::ref::MakePicture(c.width, c.height, c.bitsPerPixel, test::ref::Pattern::Random, c.height % 2 == 0, 11);
  const Image thumb = ThumbnailOf(Routine::Smooth, picture, c.thumbSize);
  ASSERT_EQ(thumb.width, c.width);
  ASSERT_EQ(thumb.height, c.thumbHeight);
  for (int y = 0; y < thumb.height; ++y) {
    for (int x = 0; x < thumb.width; ++x) {
      // Rows past the end of the source repeat its last one: 1 x 150 at 220 reads row 149 for
      // thumbnail rows 149 to 219. A taller source, such as 1 x 300 at 200, is cut off after row
      // 199.
      const Rgb want = picture.At(x, std::min(y, c.height - 1));
      ASSERT_EQ(thumb.At(x, y), want) << "(" << x << ", " << y << "): got " << Describe(thumb.At(x, y)) << ", expected "
                                      << Describe(want);
    }
  }
}

// The width decides here: 1 x 150 at 220 has a width of 1.47 and 1 x 300 at 200 one of 0.67, both
// rounded to the 1 of the source, so the pixels are copied although the height changes.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, SmoothRatioOne,
                         ::testing::Values(RatioOneCase{200, 150, 200, 24, 150},  // factor 1
                                           RatioOneCase{200, 150, 200, 32, 150},  // fourth bytes dropped
                                           RatioOneCase{200, 150, 200, 8, 150},
                                           RatioOneCase{1, 150, 220, 24, 220},    // 70 repeats of the last row
                                           RatioOneCase{1, 300, 200, 24, 200},    // the top 200 rows
                                           RatioOneCase{10, 210, 200, 24, 200}),  // 9.52 rounds to 10
                         [](const auto& info) {
                           const RatioOneCase& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) + "_at" +
                                  std::to_string(c.thumbSize) + "_" + std::to_string(c.bitsPerPixel) + "bit";
                         });

TEST(SmoothEnlarge, OnePixelWideGivesTwoLikeColumns) {
  const Picture picture = test::ref::MakePicture(1, 100, 24, test::ref::Pattern::Random, false, 5);
  const Image thumb = ThumbnailOf(Routine::Smooth, picture, 200);
  ASSERT_EQ(thumb.width, 2);
  ASSERT_EQ(thumb.height, 200);
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(thumb.At(0, y), thumb.At(1, y)) << "row " << y;
    // At a factor of 2 an even row falls exactly on a source row: row 8 is source row 4. An odd
    // row lies between two, so it is checked just for having two like columns.
    if (y % 2 == 0) EXPECT_EQ(thumb.At(0, y), picture.At(0, y / 2)) << "row " << y << " sits on source row " << y / 2;
  }
}

// --- Stretched drawing ---------------------------------------------------------------------

TEST(StretchDraw, EnlargesByRepeatingWithoutBlending) {
  // 40 x 30 at 200: every source pixel becomes a 5 x 5 block of its own colour.
  const Picture picture = test::ref::MakePicture(40, 30, 24, test::ref::Pattern::Random, true, 9);
  const Image thumb = ThumbnailOf(Routine::Stretched, picture, 200);
  ASSERT_EQ(thumb.width, 200);
  ASSERT_EQ(thumb.height, 150);
  // Integer division finds the block: thumbnail columns 5 to 9 all give x / 5 = 1. The colours are
  // random, so a blend at a block's edge would almost surely show.
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(thumb.At(x, y), picture.At(x / 5, y / 5)) << "(" << x << ", " << y << ")";
}

struct MergeCase {
  int bitsPerPixel;
  bool zeroWins;  // the default mode (1 bit) ANDs; colour-on-colour picks one source pixel
};

class StretchShrinkOfSparseZeros : public ::testing::TestWithParam<MergeCase> {};

TEST_P(StretchShrinkOfSparseZeros, OneBitMergesOthersPick) {
  // 400 x 400 at 200: each 2 x 2 block holds one 0 among 1s, its place turning from block to block.
  const MergeCase& c = GetParam();
  Picture picture = test::ref::MakePicture(400, 400, c.bitsPerPixel, test::ref::Pattern::Random, false, 13);
  picture.palette[0] = {200, 30, 90};
  picture.palette[1] = {10, 240, 250};
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      // Numbers the pixels of a block 0 to 3: top left, top right, bottom left, bottom right.
      // Block (0, 0) has its zero at place 0 and block (1, 0) at place 1, which is pixel (3, 0). A
      // zero that stayed in one corner would be picked either each time or not at all.
      const int place = (x / 2 + y / 2) % 4;
      picture.index[std::size_t(y) * 400 + x] = (x % 2) + 2 * (y % 2) == place ? 0 : 1;
    }
  }
  const Image thumb = ThumbnailOf(Routine::Stretched, picture, 200);
  ASSERT_EQ(thumb.width, 200);
  ASSERT_EQ(thumb.height, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Under AND one 0 among 1s makes the result 0, so the 1-bit thumbnail is palette[0]
      // throughout. The 8-bit one takes the top-left pixel of the block, which is 0 just where (x
      // + y) % 4 is 0.
      const Rgb want = c.zeroWins ? picture.palette[0] : picture.At(2 * x, 2 * y);
      ASSERT_EQ(thumb.At(x, y), want) << "(" << x << ", " << y << "): got " << Describe(thumb.At(x, y));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, StretchShrinkOfSparseZeros,
                         ::testing::Values(MergeCase{1, true}, MergeCase{8, false}),
                         [](const ::testing::TestParamInfo<MergeCase>& info) {
                           return std::to_string(info.param.bitsPerPixel) + "bit";
                         });

// --- One block of two colours through both routines ----------------------------------------

// 400 x 300 at 200: both thumbnails are 200 x 150 and each of their pixels comes from one 2 x 2
// block of the source, every block alike. The smooth pixel is the mean of the block's stored
// numbers (black and white give 128, where a mean of light would give 188); the stretched one
// is the block's top-left pixel (a pick nearer the centre would take another of the four).
struct TwoColourCase {
  const char* name;
  Rgb topLeft, topRight, bottomLeft, bottomRight;
  Rgb smooth, stretched;
};

void PrintTo(const TwoColourCase& c, std::ostream* out) { *out << c.name; }

class TwoColourBlocks : public ::testing::TestWithParam<TwoColourCase> {};

TEST_P(TwoColourBlocks, SmoothMeansTheStoredNumbersStretchedTakesTheTopLeft) {
  const TwoColourCase& c = GetParam();
  const Picture picture = test::ref::MakeDirectPicture(400, 300, [&c](int x, int y) {
    // Blocks begin at even positions, so the parity of x and y alone tells the corner, and the 2 x
    // 2 pattern repeats over the picture.
    const bool right = x % 2 == 1, bottom = y % 2 == 1;
    return bottom ? (right ? c.bottomRight : c.bottomLeft) : (right ? c.topRight : c.topLeft);
  });
  for (Routine routine : {Routine::Smooth, Routine::Stretched}) {
    const Image thumb = ThumbnailOf(routine, picture, 200);
    ASSERT_EQ(thumb.width, 200) << RoutineName(routine);
    ASSERT_EQ(thumb.height, 150) << RoutineName(routine);
    const Rgb want = routine == Routine::Smooth ? c.smooth : c.stretched;
    const auto wrong = std::find_if(thumb.pixels.begin(), thumb.pixels.end(), [&](Rgb p) { return p != want; });
    EXPECT_TRUE(wrong == thumb.pixels.end()) << RoutineName(routine) << ": pixel " << (wrong - thumb.pixels.begin())
                                             << " is " << Describe(*wrong) << ", expected " << Describe(want);
  }
}

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, TwoColourBlocks,
    ::testing::Values(
        // 127.5 goes to the even 128.
        TwoColourCase{"BlackAndWhiteColumns", kBlack, kWhite, kBlack, kWhite, {128, 128, 128}, kBlack},
        TwoColourCase{"WhiteAndBlackRows", kWhite, kWhite, kBlack, kBlack, {128, 128, 128}, kWhite},
        TwoColourCase{"RedAndBlueChequer", kRed, kBlue, kBlue, kRed, {128, 0, 128}, kRed},
        // 63.75 -> 64: the white pixel counts a quarter and is never picked.
        TwoColourCase{"OneWhiteBottomRight", kBlack, kBlack, kBlack, kWhite, {64, 64, 64}, kBlack},
        // 191.25 -> 191: the black pixel counts a quarter and is picked for every block.
        TwoColourCase{"OneBlackTopLeft", kBlack, kWhite, kWhite, kWhite, {191, 191, 191}, kBlack}),
    [](const ::testing::TestParamInfo<TwoColourCase>& info) { return std::string(info.param.name); });

// --- A save that fails ---------------------------------------------------------------------

// Makes a file or folder unwritable, for root as well: root passes over permission bits, so
// the immutable attribute is set too. Undone on destruction so the folder can be removed.
class Unwritable {
 public:
  // The order matters: once the immutable attribute is set Linux refuses chmod, so the mode goes
  // first. SetImmutable fails for a process without the privilege or on a file system without the
  // attribute; that is no error here, as Holds() tells whether the path is really blocked.
  explicit Unwritable(const std::string& path) : path_(path) {
    ::chmod(path_.c_str(), std::filesystem::is_directory(path_) ? 0555 : 0444);
    immutable_ = SetImmutable(true);
  }
  // Undoes the steps in reverse: the attribute must go before chmod can work again, and it is
  // cleared just when this object set it.
  ~Unwritable() {
    if (immutable_) SetImmutable(false);
    ::chmod(path_.c_str(), 0755);
  }
  // A copy would lift the block in its destructor while the first object still stands for it.
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

  // Whether this process really cannot write there.
  bool Holds() const {
    // Found out by trying, not by reading the mode, as root could write in spite of it. For a
    // folder that means making a file; O_EXCL makes sure it is a new one, and it is deleted again
    // so that a later listing doesn't show it.
    if (std::filesystem::is_directory(path_)) {
      const std::string probe = path_ + "/probe";
      const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) return true;
      ::close(fd);
      ::unlink(probe.c_str());
      return false;
    }
    const int fd = ::open(path_.c_str(), O_WRONLY);
    if (fd < 0) return true;
    ::close(fd);
    return false;
  }

 private:
  bool SetImmutable(bool on) {
    // Reading is still allowed by modes 0555 and 0444, and a read-only descriptor is enough to
    // change the flags.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    // The flags are read first and one bit of them changed, as SETFLAGS replaces the whole set and
    // would drop the others.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::string path_;
  bool immutable_ = false;
};

enum class Blocker { FolderNotWritable, FolderAtThumbnailPath, ReadOnlyThumbnailFile };

struct SaveFailureCase {
  Routine routine;
  Blocker blocker;
};

std::string SaveFailureName(const SaveFailureCase& c) {
  // Indexed by the value of Blocker, so the names must stay in the order of the enum.
  static const char* const blockers[] = {"FolderNotWritable", "FolderAtThumbnailPath", "ReadOnlyThumbnailFile"};
  return std::string(RoutineName(c.routine)) + "_" + blockers[int(c.blocker)];
}

class SaveFailure : public ::testing::TestWithParam<SaveFailureCase> {};

TEST_P(SaveFailure, GivesAnEmptyResultWithoutException) {
  const SaveFailureCase& c = GetParam();
  test::TempDir dir;
  // The pictures lie one level down, so a folder can be blocked while the temporary folder above
  // stays writable. The listings start at the top and so would also show a file that strayed out
  // of pictures.
  const std::filesystem::path folder = dir.Path() / "pictures";
  std::filesystem::create_directory(folder);
  const std::string source = (folder / "photo.bmp").string();
  test::WriteBytes(source,
                   test::ref::EncodeBmp(test::ref::MakePicture(64, 48, 24, test::ref::Pattern::Random, false, 17)));
  const std::string thumbPath = (folder / (std::string(Prefix(c.routine)) + "photo.png")).string();
  const std::vector<std::uint8_t> previous = {'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'};

  std::string blocked;
  switch (c.blocker) {
    case Blocker::FolderNotWritable: blocked = folder.string(); break;
    case Blocker::FolderAtThumbnailPath:
      std::filesystem::create_directory(thumbPath);
      // With a file inside, the folder can't be removed by a plain rmdir to make room for the
      // thumbnail.
      test::WriteBytes(thumbPath + "/keep", previous);
      break;
    case Blocker::ReadOnlyThumbnailFile:
      test::WriteBytes(thumbPath, previous);
      blocked = thumbPath;
      break;
  }
  // Taken after the blocker is set up, so the listing holds the folder or older file that must
  // still be there at the end.
  const std::set<std::string> before = ListTree(dir.Path());
  std::optional<Unwritable> guard;
  if (!blocked.empty()) {
    guard.emplace(blocked);
    // Skipped where the block doesn't take, since the save could then succeed. The skip returns
    // from the test; guard is declared after dir and so is destroyed before it, which lifts the
    // block in time.
    if (!guard->Holds()) GTEST_SKIP() << "this file system lets the process write to " << blocked;
  }

  // A start value other than "" keeps a call that threw from passing as one that returned an empty
  // result.
  std::string result = "not run";
  EXPECT_NO_THROW(result = RunRoutine(c.routine, source, 50));
  EXPECT_EQ(result, "");
  guard.reset();
  EXPECT_EQ(ListTree(dir.Path()), before);
  // The listing holds names alone, so the contents are compared here: the older file must not be
  // emptied or partly overwritten.
  if (c.blocker == Blocker::ReadOnlyThumbnailFile) EXPECT_EQ(test::ReadBytes(thumbPath), previous);
  if (c.blocker == Blocker::FolderAtThumbnailPath) EXPECT_EQ(test::ReadBytes(thumbPath + "/keep"), previous);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, SaveFailure,
                         ::testing::Values(SaveFailureCase{Routine::Smooth, Blocker::FolderNotWritable},
                                           SaveFailureCase{Routine::Smooth, Blocker::FolderAtThumbnailPath},
                                           SaveFailureCase{Routine::Smooth, Blocker::ReadOnlyThumbnailFile},
                                           SaveFailureCase{Routine::Stretched, Blocker::FolderNotWritable},
                                           SaveFailureCase{Routine::Stretched, Blocker::FolderAtThumbnailPath},
                                           SaveFailureCase{Routine::Stretched, Blocker::ReadOnlyThumbnailFile}),
                         [](const ::testing::TestParamInfo<SaveFailureCase>& info) {
                           return SaveFailureName(info.param);
                         });

// --- A second run replaces the file ------------------------------------------------------

class Rerun : public ::testing::TestWithParam<Routine> {};

TEST_P(Rerun, ReplacesAnOlderLongerFileWhole) {
  // An older file three times the size of the new one: nothing of it may stay behind.
  const Routine routine = GetParam();
  const Picture picture = test::ref::MakePicture(120, 90, 24, test::ref::Pattern::Random, false, 23);
  // The expected bytes come from the tests' own reference code, not from an earlier run of the
  // routine, so a stable but wrong result wouldn't pass.
  const Image expected =
      routine == Routine::Smooth ? test::ref::SmoothThumbnail(picture, 60) : test::ref::StretchThumbnail(picture, 60);
  const std::vector<std::uint8_t> expectedFile = test::ref::EncodeThumbnailPng(expected);
  test::TempDir dir;
  const std::string source = dir.File("photo.bmp");
  test::WriteBytes(source, test::ref::EncodeBmp(picture));
  const std::string thumbPath = dir.File(std::string(Prefix(routine)) + "photo.png");
  // The filler is longer than the new file, so a save that wrote over it without cutting the
  // length would leave 0xA5 bytes at the end.
  test::WriteBytes(thumbPath, std::vector<std::uint8_t>(expectedFile.size() * 3, 0xA5));
  ASSERT_EQ(RunRoutine(routine, source, 60), thumbPath);
  EXPECT_EQ(test::ref::CompareThumbnailFiles(expectedFile, test::ReadBytes(thumbPath)), "");
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, Rerun, ::testing::Values(Routine::Smooth, Routine::Stretched),
                         [](const ::testing::TestParamInfo<Routine>& info) { return RoutineName(info.param); });

// --- Names: which extensions make a thumbnail, and where it goes ----------------------------

struct NameCase {
  const char* source;     // relative to a fresh folder
  bool exists;            // whether a BMP is written there first
  const char* thumbName;  // after the prefix, beside the source; null for no thumbnail
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << '"' << c.source << '"'; }

class ThumbnailNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ThumbnailNames, ExtensionDecidesAndNameFollowsTheSource) {
  const NameCase& c = GetParam();
  for (Routine routine : {Routine::Smooth, Routine::Stretched}) {
    test::TempDir dir;
    const std::string source = dir.File(c.source);
    // Some cases name a folder, as in my.pics/photo, which has to exist before the picture is
    // written; for the plain names this finds the folder there and does nothing.
    std::filesystem::create_directories(std::filesystem::path(source).parent_path());
    if (c.exists)
      test::WriteBytes(source,
                       test::ref::EncodeBmp(test::ref::MakePicture(8, 6, 24, test::ref::Pattern::Random, false, 19)));
    const std::set<std::string> before = ListTree(dir.Path());
    std::string result = "not run";
    EXPECT_NO_THROW(result = RunRoutine(routine, source, 50)) << RoutineName(routine);
    // No thumbnail means an empty string, no exception and an untouched folder. That holds for
    // missing.jpeg too: the extension is turned down before the absent file could cause a failure.
    if (c.thumbName == nullptr) {
      EXPECT_EQ(result, "") << RoutineName(routine);
      EXPECT_EQ(ListTree(dir.Path()), before) << RoutineName(routine);
    } else {
      const std::string folder = std::filesystem::path(source).parent_path().string() + "/";
      // The prefix goes before the file name, not the path: scans.old/my.cat.Bmp becomes
      // scans.old/thumb_my.cat.png.
      EXPECT_EQ(result, folder + Prefix(routine) + c.thumbName) << RoutineName(routine);
      EXPECT_EQ(test::ref::DecodePng(test::ReadBytes(result)).width, 50) << RoutineName(routine);
    }
  }
}

// The last dot of the file name decides, upper or lower case: my.cat.Bmp loses just .Bmp, and the
// dot of my.pics doesn't count for photo. For .bmp the whole name is the extension, so the result
// is thumb_.png. Backslash and colon are ordinary characters in a Linux file name and are kept.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, ThumbnailNames,
                         ::testing::Values(NameCase{"photo.jpeg", true, nullptr},     // BMP bytes, still no kind
                                           NameCase{"missing.jpeg", false, nullptr},  // never opened
                                           NameCase{"photo.tif", true, nullptr}, NameCase{"photo", true, nullptr},
                                           NameCase{"my.pics/photo", true, nullptr}, NameCase{"photo.", true, nullptr},
                                           NameCase{"photo.bmp.jpeg", true, nullptr},
                                           NameCase{"Holiday.BMP", true, "Holiday.png"},
                                           NameCase{"scans.old/my.cat.Bmp", true, "my.cat.png"},
                                           NameCase{".bmp", true, ".png"},
                                           NameCase{"back\\slash:colon.bmp", true, "back\\slash:colon.png"}),
                         [](const auto& info) { return test::CaseName(info.param.source); });

}  // namespace
}  // namespace velmora
