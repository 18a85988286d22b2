// Both thumbnail routines against the independent reference in support/reference_thumbs: the
// written thumbnail files must equal, byte for byte, the files the reference builds from its
// own pixels. BMP sources of every depth and both row orders, random and structured content.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/reference_thumbs.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora {
namespace {

using test::ref::Failure;
using test::ref::Pattern;

struct CheckCase {
  int width, height, thumbSize, bitsPerPixel;
  Pattern pattern;
  bool topDown;
  std::uint32_t seed;
};

std::string CaseName(const CheckCase& c);
void PrintTo(const CheckCase& c, std::ostream* out) { *out << CaseName(c); }

std::string CaseName(const CheckCase& c) {
  return std::to_string(c.width) + "x" + std::to_string(c.height) + "_at" + std::to_string(c.thumbSize) + "_" +
         std::to_string(c.bitsPerPixel) + "bit_" + test::ref::PatternName(c.pattern) +
         (c.topDown ? "_topdown" : "_bottomup");
}

struct SizeAt {
  int width, height, thumbSize;
};

std::vector<CheckCase> BuildCases() {
  // Every worked example's size, plus the ones that give a side of 0 to one routine or both.
  const SizeAt workedExamples[] = {
      {300, 300, 200},   {400, 101, 200}, {640, 480, 50}, {400, 300, 200},  {100, 80, 220},   {200, 150, 200},
      {1, 100, 200},     {1, 150, 220},   {1, 300, 200},  {10, 210, 200},   {300, 1, 200},    {1000, 1000, 50},
      {1000, 1000, 220}, {1, 1, 50},      {1, 1, 220},    {1024, 768, 200}, {768, 1024, 200}, {1000, 333, 200},
      {333, 1000, 200},  {500, 500, 120}, {40, 30, 200},  {1, 400, 200},    {1000, 4, 200},   {1000, 1, 50}};
  // Odd sizes and sizes between the ends of the slider, shrinking and enlarging both ways.
  const SizeAt oddSizes[] = {{37, 23, 50},    {123, 77, 200}, {57, 219, 113}, {221, 3, 220},   {3, 221, 60},
                             {199, 201, 200}, {641, 479, 51}, {97, 13, 220},  {13, 97, 131},   {255, 255, 128},
                             {2, 2, 50},      {511, 3, 171},  {7, 5, 219},    {219, 218, 219}, {220, 221, 220},
                             {601, 599, 200}, {150, 450, 50}, {81, 1, 219}};
  const int depths[] = {24, 32, 8, 1};
  const Pattern patterns[] = {Pattern::Random, Pattern::VerticalStripes, Pattern::HorizontalStripes,
                              Pattern::Checkerboard, Pattern::Gradient};
  std::vector<CheckCase> cases;
  std::uint32_t seed = 20240611;
  int turn = 0;
  for (const SizeAt& s : workedExamples) {
    for (int depth : depths) {
      cases.push_back({s.width, s.height, s.thumbSize, depth, patterns[turn % 5], turn % 2 == 0, seed++});
      ++turn;
    }
  }
  for (const SizeAt& s : oddSizes) {
    for (int depth : depths) {
      cases.push_back({s.width, s.height, s.thumbSize, depth, Pattern::Random, turn % 2 == 0, seed++});
      cases.push_back({s.width, s.height, s.thumbSize, depth, patterns[1 + turn % 4], turn % 2 != 0, seed++});
      ++turn;
    }
  }
  return cases;
}

enum class Routine { Smooth, Stretched };

// What the reference expects of one routine: the file's bytes, or a failure.
struct Expectation {
  std::vector<std::uint8_t> file;
  Failure failure = Failure::None;
};

Expectation Expect(const test::ref::Picture& picture, const CheckCase& c, Routine routine) {
  Expectation expected;
  try {
    const test::ref::Image thumb = routine == Routine::Smooth ? test::ref::SmoothThumbnail(picture, c.thumbSize)
                                                              : test::ref::StretchThumbnail(picture, c.thumbSize);
    expected.file = test::ref::EncodeThumbnailPng(thumb);
  } catch (const test::ref::ReferenceFailure& f) {
    expected.failure = f.Kind();
  }
  return expected;
}

// Empty when a routine's outcome (its result, or the message it failed with) is the
// reference's: the same file byte for byte, or for a thumbnail side of 0 a failure naming
// both sizes and no file. Otherwise what went wrong, in words.
std::string CheckOutcome(const CheckCase& c, const Expectation& expected, const std::string& thumbPath,
                         const std::optional<std::string>& result, const std::string& failure) {
  if (expected.failure != Failure::None && expected.failure != Failure::SideZero) {
    return "the reference fails unexpectedly";
  }
  if (result) {
    if (expected.failure == Failure::SideZero) {
      return "expected an exception for a thumbnail side of 0, got the result \"" + *result + "\"";
    }
    if (*result != thumbPath) return "result \"" + *result + "\", expected \"" + thumbPath + "\"";
    return test::ref::CompareThumbnailFiles(expected.file, test::ReadBytes(*result));
  }
  const std::string pictureSize = std::to_string(c.width) + " x " + std::to_string(c.height);
  if (expected.failure != Failure::SideZero) return "unexpected exception: " + failure;
  if (failure.find(pictureSize) == std::string::npos || failure.find(std::to_string(c.thumbSize)) == std::string::npos)
    return "the exception should name " + pictureSize + " and " + std::to_string(c.thumbSize) + ": " + failure;
  if (std::filesystem::exists(thumbPath)) return "a thumbnail file was written although the routine failed";
  return "";
}

// The case's picture as a BMP file in a new folder.
struct CaseFiles {
  explicit CaseFiles(const CheckCase& c)
      : picture(test::ref::MakePicture(c.width, c.height, c.bitsPerPixel, c.pattern, c.topDown, c.seed)),
        bmp(test::ref::EncodeBmp(picture)),
        source(dir.File("picture.bmp")) {
    test::WriteBytes(source, bmp);
  }
  std::string ThumbPath(Routine routine) const {
    return dir.File(routine == Routine::Smooth ? "thumb_picture.png" : "thumb1_picture.png");
  }
  // The source is read only; a BMP changed to 24 bits is changed in memory alone.
  std::string SourceProblem() const { return test::ReadBytes(source) != bmp ? "the source file changed" : ""; }

  test::TempDir dir;
  test::ref::Picture picture;
  std::vector<std::uint8_t> bmp;
  std::string source;
};

std::string Labelled(const CheckCase& c, Routine routine, const std::string& problem) {
  return problem.empty() ? problem
                         : std::string(routine == Routine::Smooth ? "smooth" : "stretched") + " thumbnail of " +
                               CaseName(c) + ": " + problem;
}

// Runs one named routine on the case's picture.
std::string CheckRoutine(const CheckCase& c, Routine routine) {
  const CaseFiles files(c);
  std::optional<std::string> result;
  std::string failure;
  try {
    result = routine == Routine::Smooth ? thumbnail::MakeThumbScaleImage(files.source, c.thumbSize)
                                        : thumbnail::MakeThumbStretchDraw(files.source, c.thumbSize);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  std::string problem = CheckOutcome(c, Expect(files.picture, c, routine), files.ThumbPath(routine), result, failure);
  if (problem.empty()) problem = files.SourceProblem();
  return Labelled(c, routine, problem);
}

// Both thumbnails through the one entry point, as the window and the tool make them: the
// smooth one first; a failure of it leaves the stretched one unmade.
std::string CheckEngine(const CheckCase& c) {
  const CaseFiles files(c);
  const thumbnail::ThumbnailPair pair = thumbnail::MakeBothThumbnails(files.source, c.thumbSize);
  std::string problems;
  for (Routine routine : {Routine::Smooth, Routine::Stretched}) {
    const thumbnail::ThumbnailResult& made = routine == Routine::Smooth ? pair.smooth : pair.stretched;
    const Expectation expected = Expect(files.picture, c, routine);
    std::string problem;
    if (routine == Routine::Stretched && pair.smooth.failure) {
      if (made.Attempted()) problem = "made although the smooth thumbnail failed";
      if (std::filesystem::exists(files.ThumbPath(routine))) problem = "written although the smooth thumbnail failed";
    } else if (made.failure && made.failure->kind != thumbnail::ThumbnailFailure::Kind::Unreadable) {
      problem = "not written: " + made.failure->message;
    } else {
      problem = CheckOutcome(c, expected, files.ThumbPath(routine),
                             made.failure ? std::nullopt : std::optional<std::string>(made.written),
                             made.failure ? made.failure->message : "");
    }
    problem = Labelled(c, routine, problem);
    if (!problem.empty()) problems += problem + "\n";
  }
  return problems + files.SourceProblem();
}

class IndependentCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(IndependentCheck, SmoothThumbnailFileMatchesReference) {
  EXPECT_EQ(CheckRoutine(GetParam(), Routine::Smooth), "");
}

TEST_P(IndependentCheck, StretchedThumbnailFileMatchesReference) {
  EXPECT_EQ(CheckRoutine(GetParam(), Routine::Stretched), "");
}

TEST_P(IndependentCheck, BothThumbnailFilesThroughTheEngineMatchReference) { EXPECT_EQ(CheckEngine(GetParam()), ""); }

INSTANTIATE_TEST_SUITE_P(BmpSources, IndependentCheck, ::testing::ValuesIn(BuildCases()),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return CaseName(info.param); });

// Many sizes in one go: every width and height in a range at several thumbnail sizes, so
// that the rounding of sizes, block ends and source positions meets many different factors.
struct Sweep {
  const char* name;
  int width0, width1, height0, height1;  // half-open ranges
  std::vector<int> thumbSizes;
  int bitsPerPixel;
};

void PrintTo(const Sweep& sweep, std::ostream* out) { *out << sweep.name; }

class SizeSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(SizeSweep, BothRoutinesMatchReference) {
  const Sweep& sweep = GetParam();
  int failures = 0;
  int runs = 0;
  std::uint32_t seed = 99;
  for (int width = sweep.width0; width < sweep.width1; ++width) {
    for (int height = sweep.height0; height < sweep.height1; ++height) {
      for (int thumbSize : sweep.thumbSizes) {
        const CheckCase c{width, height, thumbSize, sweep.bitsPerPixel, Pattern::Random, seed % 2 == 0, seed};
        ++seed;
        for (Routine routine : {Routine::Smooth, Routine::Stretched}) {
          ++runs;
          const std::string problem = CheckRoutine(c, routine);
          if (!problem.empty() && failures++ < 10) ADD_FAILURE() << problem;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << runs << " runs";
}

INSTANTIATE_TEST_SUITE_P(BmpSources, SizeSweep,
                         ::testing::Values(Sweep{"SmallPictures", 1, 10, 1, 10, {50, 77, 199, 220}, 24},
                                           Sweep{"SmallOneBitPictures", 1, 10, 1, 10, {50, 131}, 1},
                                           Sweep{"ShrinkFactorsTo200", 201, 420, 2, 3, {200}, 24},
                                           Sweep{"ShrinkFactorsTo220", 221, 480, 1, 2, {220}, 8},
                                           Sweep{"EnlargeFactors", 20, 60, 3, 4, {50, 219, 220}, 32},
                                           Sweep{"TallPictures", 2, 3, 190, 260, {50, 200}, 24}),
                         [](const ::testing::TestParamInfo<Sweep>& info) { return std::string(info.param.name); });

// The reference itself, on the rounding facts that everything above leans on, so that a slip
// in it cannot hide behind agreement with the product.
struct ReferenceSizeCase {
  int width, height, thumbSize;
  test::ref::Size smooth, stretched;
};

class ReferenceSizes : public ::testing::TestWithParam<ReferenceSizeCase> {};

TEST_P(ReferenceSizes, FollowTheWorkedExamples) {
  const ReferenceSizeCase& c = GetParam();
  EXPECT_EQ(test::ref::SmoothSize(c.width, c.height, c.thumbSize), c.smooth);
  EXPECT_EQ(test::ref::StretchSize(c.width, c.height, c.thumbSize), c.stretched);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, ReferenceSizes,
                         ::testing::Values(ReferenceSizeCase{300, 300, 200, {200, 200}, {200, 200}},
                                           ReferenceSizeCase{400, 101, 200, {200, 50}, {200, 50}},
                                           ReferenceSizeCase{640, 480, 50, {50, 38}, {50, 37}},
                                           ReferenceSizeCase{100, 80, 220, {220, 176}, {220, 176}},
                                           ReferenceSizeCase{1, 100, 200, {2, 200}, {2, 200}},
                                           ReferenceSizeCase{10, 210, 200, {10, 200}, {9, 200}},
                                           ReferenceSizeCase{1000, 333, 200, {200, 67}, {200, 66}},
                                           ReferenceSizeCase{333, 1000, 200, {67, 200}, {66, 200}},
                                           ReferenceSizeCase{40, 30, 200, {200, 150}, {200, 150}}),
                         [](const auto& info) {
                           const ReferenceSizeCase& c = info.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) + "_at" +
                                  std::to_string(c.thumbSize);
                         });

TEST(ReferenceSmooth, ShrinksThreeHundredInBlocksOfTwoAndOne) {
  // Column c holds the value c, so a thumbnail column's value tells its block.
  const test::ref::Picture ramp = test::ref::MakeDirectPicture(300, 1, [](int x, int) {
    return test::ref::Rgb{std::uint8_t(x % 200), 0, 0};
  });
  const test::ref::Image thumb = test::ref::SmoothThumbnail(ramp, 200);
  ASSERT_EQ(thumb.width, 200);
  // Blocks 0-1, 2, 3-4, 5: means 0.5 -> 0, 2, 3.5 -> 4, 5.
  EXPECT_EQ(thumb.At(0, 0).r, 0);
  EXPECT_EQ(thumb.At(1, 0).r, 2);
  EXPECT_EQ(thumb.At(2, 0).r, 4);
  EXPECT_EQ(thumb.At(3, 0).r, 5);
}

TEST(ReferenceSmooth, RatioOfOneKeepsEveryPixelAndRepeatsTheLastRow) {
  const test::ref::Picture column = test::ref::MakePicture(1, 150, 24, Pattern::Random, false, 7);
  const test::ref::Image thumb = test::ref::SmoothThumbnail(column, 220);
  ASSERT_EQ(thumb.width, 1);
  ASSERT_EQ(thumb.height, 220);
  for (int y = 0; y < 220; ++y) EXPECT_EQ(thumb.At(0, y), column.At(0, std::min(y, 149))) << "row " << y;
}

TEST(ReferenceStretch, OneBitShrinkLetsAZeroBitWin) {
  test::ref::Picture bits = test::ref::MakePicture(4, 2, 1, Pattern::Checkerboard, false, 0);  // cell 1
  const test::ref::Image thumb = test::ref::StretchThumbnail(bits, 2);                         // 2 x 1
  ASSERT_EQ(thumb.width, 2);
  ASSERT_EQ(thumb.height, 1);
  EXPECT_EQ(thumb.At(0, 0), bits.palette[0]);
  EXPECT_EQ(thumb.At(1, 0), bits.palette[0]);
}

}  // namespace
}  // namespace velmora
