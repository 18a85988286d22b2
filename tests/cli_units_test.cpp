// The parts of velmora-thumbs one at a time: the command line, the header reader, the order
// of tasks that touch the same files, the memory budget, the progress and report texts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cli/file_maker.h"
#include "cli/freshness.h"
#include "cli/job_runner.h"
#include "cli/json_report.h"
#include "cli/memory_budget.h"
#include "cli/name_quoting.h"
#include "cli/operand_scanner.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/system_memory.h"
#include "cli/task_order.h"
#include "cli/text_report.h"
#include "graphics/gif/gif_reader.h"
#include "graphics/picture.h"
#include "graphics/picture_header.h"
#include "jpeg_test_util.h"
#include "support/bmp_builder.h"
#include "support/gif_builder.h"
#include "support/png_builder.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

// --- Command line ------------------------------------------------------------------------

struct CommandCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold letters
  // and digits alone; GoogleTest refuses names with spaces or dashes.
  const char* name;
  // The words after the program's own name: the vector goes to ParseCommandLine as it stands, so a
  // row must not begin with "velmora-thumbs".
  std::vector<const char*> arguments;
  CommandLine::Request request;
  Options expected;     // compared when request is Run
  const char* problem;  // for UsageError
};

// Builds the expected options of a row. The object starts from the defaults of Options, so a row
// states just what its arguments change, and a changed default shows up in the row "Defaults"
// against the parser. The lambdas given as `change` must capture nothing, since they are passed as
// a plain function pointer; nullptr stands for no change.
Options With(std::vector<std::string> operands, void (*change)(Options&) = nullptr) {
  Options o;
  o.operands = std::move(operands);
  if (change) change(o);
  return o;
}

class CommandLineParsing : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineParsing, GivesTheOptionsOrTheProblem) {
  const CommandCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  // Stops the test here on a wrong request, because the options and the problem text have a
  // meaning for one kind of request each. The problem is printed to show why a line that should
  // run was refused.
  ASSERT_EQ(line.request, c.request) << line.problem;
  // The text is compared for usage errors alone, so the "" in the Run, Help and Version rows is
  // filler and checks nothing.
  if (c.request == CommandLine::Request::UsageError) EXPECT_EQ(line.problem, c.problem);
  // Help, Version and usage errors leave here; their rows hold an empty Options that must not be
  // taken for an expectation.
  if (c.request != CommandLine::Request::Run) return;
  const Options& got = line.options;
  const Options& want = c.expected;
  // The fields are compared one at a time, which names the field that differs in the failure
  // output. A new option needs a line of its own here: without it, a row that sets the option
  // passes whatever the parser does with it.
  EXPECT_EQ(got.size, want.size);
  EXPECT_EQ(got.recursive, want.recursive);
  EXPECT_EQ(got.jobs, want.jobs);
  EXPECT_EQ(got.quiet, want.quiet);
  EXPECT_EQ(got.skipFresh, want.skipFresh);
  EXPECT_EQ(got.json, want.json);
  EXPECT_EQ(got.metrics, want.metrics);
  EXPECT_EQ(got.nullTerminated, want.nullTerminated);
  EXPECT_EQ(got.reportPath, want.reportPath);
  EXPECT_EQ(got.sizes, want.sizes);
  EXPECT_EQ(got.embed, want.embed);
  EXPECT_EQ(got.sweepSizes, want.sweepSizes);
  EXPECT_EQ(got.margin, want.margin);
  EXPECT_EQ(got.page, want.page);
  EXPECT_EQ(got.operands, want.operands);
}

using R = CommandLine::Request;
// The refusals that several rows share are held once, so a change of wording is made in one place.
// The comparison is of the whole text, down to the punctuation.
constexpr char kSweepProblem[] =
    "--sweep takes FROM:TO[:STEP], sizes from 50 to 220 with FROM not above TO, and a STEP of 1 or more";
constexpr char kSweepAlone[] =
    "--sweep writes no thumbnails and goes with neither --size, --metrics, --skip-fresh nor --report";
constexpr char kMarginProblem[] = "--margin takes an SSIM gap from 0 to 1, with at most 4 decimals";
constexpr char kPageProblem[] = "--page takes a colour written #RRGGBB";
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineParsing,
    ::testing::Values(
        CommandCase{"Defaults", {"a.jpg"}, R::Run, With({"a.jpg"}), ""},
        CommandCase{"MarginAndPage",
                    {"--margin", "0.01", "--metrics", "--page=#fF8000", "a"},
                    R::Run,
                    With({"a"},
                         [](Options& o) {
                           // The colour is written "#fF8000" to show that hex digits are read in
                           // either case: FF is 255, 80 is 128 and 00 is 0. The margin's value is
                           // a separate argument while the colour's is attached with "=", so one
                           // row covers both forms.
                           o.metrics = true;
                           o.margin = 0.01;
                           o.page = {255, 128, 0};
                         }),
                    ""},
        CommandCase{"MarginOfFourDecimalsOrNone",
                    {"--margin=.0025", "--margin", "1", "a"},
                    R::Run,
                    With({"a"}, [](Options& o) { o.margin = 1; }),
                    ""},
        CommandCase{"MarginZero", {"--margin=0", "a"}, R::Run, With({"a"}, [](Options& o) { o.margin = 0; }), ""},
        CommandCase{"MarginOfFiveDecimals", {"--margin", "0.00001", "a"}, R::UsageError, {}, kMarginProblem},
        CommandCase{"MarginAboveOne", {"--margin", "1.5", "a"}, R::UsageError, {}, kMarginProblem},
        CommandCase{"MarginNegative", {"--margin=-0.1", "a"}, R::UsageError, {}, kMarginProblem},
        CommandCase{"MarginOfAPointAlone", {"--margin=1.", "a"}, R::UsageError, {}, kMarginProblem},
        CommandCase{"MarginMissing", {"--margin"}, R::UsageError, {}, kMarginProblem},
        CommandCase{"PageByName", {"--page", "white", "a"}, R::UsageError, {}, kPageProblem},
        CommandCase{"PageShort", {"--page", "#FFF", "a"}, R::UsageError, {}, kPageProblem},
        CommandCase{"PageNotHex", {"--page", "#FFFFFG", "a"}, R::UsageError, {}, kPageProblem},
        CommandCase{"SizeSeparate", {"-s", "120", "a"}, R::Run, With({"a"}, [](Options& o) { o.size = 120; }), ""},
        CommandCase{"SizeAttached", {"-s50", "a"}, R::Run, With({"a"}, [](Options& o) { o.size = 50; }), ""},
        CommandCase{"SizeLongEquals", {"--size=220", "a"}, R::Run, With({"a"}, [](Options& o) { o.size = 220; }), ""},
        CommandCase{"GroupedShortOptions",
                    {"-rq0j3", "a"},
                    R::Run,
                    With({"a"},
                         [](Options& o) {
                           // In "-rq0j3" the letters r, q and 0 are flags that take no value, so
                           // parsing goes on to the next letter; j takes a value and gets the rest
                           // of the word, "3". A letter behind j would therefore be part of its
                           // number and not another option.
                           o.recursive = o.quiet = o.nullTerminated = true;
                           o.jobs = 3;
                         }),
                    ""},
        CommandCase{
            "EveryLongOption",
            {"--recursive", "--jobs", "2", "--quiet", "--skip-fresh", "--json", "--metrics", "--null", "a", "b"},
            R::Run,
            With({"a", "b"},
                 [](Options& o) {
                   // Here --jobs takes the following word as its value, so "2" must not end up
                   // among the operands, which are just "a" and "b".
                   o.recursive = o.quiet = o.skipFresh = o.json = o.metrics = o.nullTerminated = true;
                   o.jobs = 2;
                 }),
            ""},
        CommandCase{"OptionsAfterOperands",
                    {"a", "-r", "b"},
                    R::Run,
                    With({"a", "b"}, [](Options& o) { o.recursive = true; }),
                    ""},
        CommandCase{"DoubleDashEndsOptions", {"--", "-s", "--json"}, R::Run, With({"-s", "--json"}), ""},
        CommandCase{"LoneDashIsAnOperand", {"-"}, R::Run, With({"-"}), ""},
        CommandCase{"Help", {"--help", "--frobnicate"}, R::Help, {}, ""},
        CommandCase{"Version", {"--version"}, R::Version, {}, ""},
        CommandCase{"FirstProblemWins", {"--frobnicate", "--help"}, R::UsageError, {}, "unknown option --frobnicate"},
        CommandCase{"UnknownShort", {"-rx", "a"}, R::UsageError, {}, "unknown option -x"},
        CommandCase{"FlagWithValue", {"--json=yes", "a"}, R::UsageError, {}, "unknown option --json=yes"},
        CommandCase{"SizeBelow", {"-s", "49", "a"}, R::UsageError, {}, "--size takes a number from 50 to 220"},
        CommandCase{"SizeAbove", {"--size=221", "a"}, R::UsageError, {}, "--size takes a number from 50 to 220"},
        CommandCase{"SizeNotANumber", {"-s", "+120", "a"}, R::UsageError, {}, "--size takes a number from 50 to 220"},
        CommandCase{"SizeMissing", {"a", "--size"}, R::UsageError, {}, "--size takes a number from 50 to 220"},
        CommandCase{"JobsZero", {"-j0", "a"}, R::UsageError, {}, "--jobs takes a number from 1 to 1024"},
        CommandCase{"JobsHuge", {"--jobs=99999999999", "a"}, R::UsageError, {}, "--jobs takes a number from 1 to 1024"},
        CommandCase{"NoOperand", {"-r"}, R::UsageError, {}, "no picture file given"},
        CommandCase{"Report",
                    {"--report", "r.html", "a"},
                    R::Run,
                    With({"a"}, [](Options& o) { o.reportPath = "r.html"; }),
                    ""},
        CommandCase{"ReportSizesEmbed",
                    {"--report=r.html", "--sizes", "120,50,220", "--embed", "a"},
                    R::Run,
                    With({"a"},
                         [](Options& o) {
                           // The sizes are expected in the order typed, 120, 50, 220: the parser
                           // neither sorts them nor puts the written size among them. PageSizes
                           // does the arranging later.
                           o.reportPath = "r.html";
                           o.sizes = {120, 50, 220};
                           o.embed = true;
                         }),
                    ""},
        CommandCase{
            "ReportMissingPath", {"a", "--report"}, R::UsageError, {}, "--report takes the path of the page to write"},
        CommandCase{
            "ReportEmptyPath", {"--report=", "a"}, R::UsageError, {}, "--report takes the path of the page to write"},
        CommandCase{
            "SizesWithoutReport", {"--sizes=100,200", "a"}, R::UsageError, {}, "--sizes is for the page of --report"},
        CommandCase{"EmbedWithoutReport", {"--embed", "a"}, R::UsageError, {}, "--embed is for the page of --report"},
        CommandCase{"SizeAndSizes",
                    {"--report=r", "-s", "90", "--sizes=100,200", "a"},
                    R::Run,
                    With({"a"},
                         [](Options& o) {
                           // With --report both options may be given: --size fills `size` and
                           // --sizes fills `sizes`, and neither changes the other.
                           o.reportPath = "r";
                           o.size = 90;
                           o.sizes = {100, 200};
                         }),
                    ""},
        CommandCase{"SizesRepeated",
                    {"--report=r", "--sizes=100,100", "a"},
                    R::UsageError,
                    {},
                    "--sizes takes up to 171 different sizes from 50 to 220, separated by commas"},
        CommandCase{"SizesOutOfRange",
                    {"--report=r", "--sizes=100,230", "a"},
                    R::UsageError,
                    {},
                    "--sizes takes up to 171 different sizes from 50 to 220, separated by commas"},
        CommandCase{"SizesEmptyItem",
                    {"--report=r", "--sizes=100,,200", "a"},
                    R::UsageError,
                    {},
                    "--sizes takes up to 171 different sizes from 50 to 220, separated by commas"},
        CommandCase{"SizesTrailingComma",
                    {"--report=r", "--sizes=100,", "a"},
                    R::UsageError,
                    {},
                    "--sizes takes up to 171 different sizes from 50 to 220, separated by commas"},
        CommandCase{"SweepDefaultStep",
                    {"--sweep", "50:220", "a"},
                    R::Run,
                    With({"a"},
                         [](Options& o) {
                           // Without a third field the step is 10. From 50 to 220 that gives 18
                           // sizes, and 220 is among them because 170 divides evenly by the step.
                           for (int s = 50; s <= 220; s += 10) o.sweepSizes.push_back(s);
                         }),
                    ""},
        CommandCase{"SweepStepStopsAtTo",
                    {"--sweep=60:80:7", "a"},
                    R::Run,
                    With({"a"},
                         [](Options& o) {
                           // The steps count from FROM, and TO is an upper bound that need not be
                           // reached: 60, 67 and 74 fit, the next would be 81 and is above 80. TO
                           // itself is not added at the end.
                           o.sweepSizes = {60, 67, 74};
                         }),
                    ""},
        CommandCase{"SweepOneSize",
                    {"--sweep", "99:99", "a"},
                    R::Run,
                    With({"a"}, [](Options& o) { o.sweepSizes = {99}; }),
                    ""},
        CommandCase{"SweepBelow", {"--sweep", "49:100", "a"}, R::UsageError, {}, kSweepProblem},
        CommandCase{"SweepBackwards", {"--sweep", "100:50", "a"}, R::UsageError, {}, kSweepProblem},
        CommandCase{"SweepStepZero", {"--sweep", "50:100:0", "a"}, R::UsageError, {}, kSweepProblem},
        CommandCase{"SweepNoTo", {"--sweep", "50", "a"}, R::UsageError, {}, kSweepProblem},
        CommandCase{"SweepExtraField", {"--sweep", "50:60:5:1", "a"}, R::UsageError, {}, kSweepProblem},
        CommandCase{"SweepWithMetrics", {"--metrics", "--sweep", "50:60", "a"}, R::UsageError, {}, kSweepAlone},
        CommandCase{"SweepWithSize", {"--sweep", "50:60", "-s", "70", "a"}, R::UsageError, {}, kSweepAlone},
        CommandCase{"SweepWithSkipFresh", {"--skip-fresh", "--sweep", "50:60", "a"}, R::UsageError, {}, kSweepAlone},
        CommandCase{
            "SweepWithReport", {"--sweep", "50:60", "--report", "r.html", "a"}, R::UsageError, {}, kSweepAlone}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Picture headers ---------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  // Decides which header format is expected, since the kind is chosen from the name and not from
  // the content. That is why some rows spell the extension in capitals, and why a GIF under the
  // name "a.png" has no readable size.
  const char* fileName;
  // A function and not the bytes themselves, so that a picture is built when its test runs and not
  // while the table is being set up at program start.
  std::function<std::vector<std::uint8_t>()> bytes;
  // Both are set or both are empty in a row. The test looks at the width to decide whether there
  // is a size to check against the full reader.
  std::optional<int> width, height;  // none: the header cannot tell
};

std::vector<std::uint8_t> Jpeg(int width, int height, bool progressive) {
  test::jpeg::Recipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.progressive = progressive;
  return test::jpeg::EncodeJpeg(recipe);
}

// An application segment and fill bytes before the frame header.
std::vector<std::uint8_t> JpegWithSegmentsFirst() {
  std::vector<std::uint8_t> bytes = Jpeg(41, 29, false);
  // An application segment followed by two fill bytes. The length field, 6, counts its own two
  // bytes and the four letters, so the segment takes 8 bytes with its marker. The two 0xFF at the
  // end stand directly before the 0xFF of the next marker, which the format allows as padding.
  const std::vector<std::uint8_t> extra{0xFF, 0xE5, 0x00, 0x06, 'v', 'e', 'l', 'm', 0xFF, 0xFF};
  // Offset 2 is just behind the start-of-image marker, which has to remain the first thing in the
  // file.
  bytes.insert(bytes.begin() + 2, extra.begin(), extra.end());
  return bytes;
}

// What a careless writer leaves between segments, which the decoder passes over: a stray byte
// after the first segment, or a long run of fill bytes before the frame header.
std::vector<std::uint8_t> JpegWithStrayByte() {
  std::vector<std::uint8_t> bytes = JpegWithSegmentsFirst();
  // Offset 10 is the 2 bytes of the start marker plus the 8 of the segment. The stray zero thus
  // lies between the segment's end and the two fill bytes, where a marker is due, and a reader has
  // to skip forward to the next 0xFF.
  bytes.insert(bytes.begin() + 10, 0x00);  // after the application segment
  return bytes;
}

std::vector<std::uint8_t> JpegWithFillBytesBeforeFrame(std::size_t count) {
  std::vector<std::uint8_t> bytes = Jpeg(41, 29, false);
  // 0xC0 is the marker of a baseline frame, so the picture has to be encoded with progressive set
  // to false; a progressive one starts its frame with another marker.
  const std::size_t frame = test::jpeg::FindMarker(bytes, 0xC0) - 2;  // at its 0xFF
  // The run goes in front of the marker's own 0xFF and leaves the marker whole. The table asks for
  // 100001 bytes, which pushes the frame header far into the file: a reader that looks at a short
  // first piece of it would miss the size.
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(frame), count, 0xFF);
  return bytes;
}

// The frame is 2 x 2 whatever screen size is asked for, so a test that expects 23 x 11 passes only
// if the size comes from the screen and not from the first frame.
std::vector<std::uint8_t> Gif(int width, int height) {
  return test::GifBuilder(width, height)
      .GlobalColorTable(test::DistinctColors(4))
      .Image({.left = 0, .top = 0, .width = 2, .height = 2, .indices = {0, 1, 2, 3}})
      .Trailer()
      .Bytes();
}

class HeaderReading : public ::testing::TestWithParam<HeaderCase> {};

// Runs the header reader on a real file and then, where the header gives a size, the full picture
// reader on the same file. The two parse the formats separately, and this comparison keeps them
// from drifting apart.
TEST_P(HeaderReading, GivesTheSizeTheReaderGives) {
  const HeaderCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File(c.fileName);
  const std::vector<std::uint8_t> bytes = c.bytes();
  test::WriteBytes(path, bytes);
  const graphics::PictureKind kind = thumbnail::ChoosePictureKind(path);
  const PictureHeader header = ReadPictureHeader(path, kind);
  EXPECT_TRUE(header.regularFile);
  // The file's facts are expected of damaged files as well: the empty file is still a regular one
  // with 0 bytes, and a cut one reports the length that is left. The memory estimate builds on
  // them when the size is unknown.
  EXPECT_EQ(header.fileBytes, bytes.size());
  EXPECT_EQ(header.width, c.width);
  EXPECT_EQ(header.height, c.height);
  // A file without a readable size is not loaded, since its rows hold cut, empty or misnamed files
  // that have no picture to compare with.
  if (c.width) {
    const auto picture = graphics::CreatePicture(kind);
    picture->LoadFromFile(path);
    EXPECT_EQ(picture->Width(), *c.width);
    EXPECT_EQ(picture->Height(), *c.height);
  }
}

// Keeps the first `keep` bytes; the number must not exceed the length, or resize would pad with
// zeros. The PNG row keeps 20: 8 of signature, 8 of chunk length and type, 4 of width, so the
// height is missing and neither is reported. The JPEG row keeps 12: the start marker and the 10
// inserted bytes, ending right where the next marker would follow.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeaderReading,
    ::testing::Values(
        HeaderCase{"Png", "a.png", [] { return test::MakePng(test::PatternPixels(37, 19, 2, 8, 1)); }, 37, 19},
        HeaderCase{"Gif", "a.gif", [] { return Gif(23, 11); }, 23, 11},
        HeaderCase{"BmpInfo", "a.bmp",
                   [] { return test::BmpBuilder(6, 4, 24).Pixels([](int, int) { return 7u; }).Build(); }, 6, 4},
        HeaderCase{"BmpTopDown", "a.BMP",
                   [] { return test::BmpBuilder(5, 9, 8).TopDown().Pixels([](int, int) { return 1u; }).Build(); }, 5,
                   9},
        HeaderCase{"BmpCore", "a.bmp",
                   [] {
                     // The old core header stores width and height as 16-bit numbers, unlike the
                     // info header of the other rows, so it has to be told apart before the size
                     // is read.
                     return test::BmpBuilder(3, 7, 24)
                         .Header(test::BmpHeader::Core)
                         .Pixels([](int, int) { return 1u; })
                         .Build();
                   },
                   3, 7},
        HeaderCase{"Jpeg", "a.jpg", [] { return Jpeg(33, 17, false); }, 33, 17},
        HeaderCase{"JpegProgressive", "a.JPG", [] { return Jpeg(17, 40, true); }, 17, 40},
        HeaderCase{"JpegSegmentsBeforeFrame", "a.jpg", JpegWithSegmentsFirst, 41, 29},
        HeaderCase{"JpegStrayByteBetweenSegments", "a.jpg", JpegWithStrayByte, 41, 29},
        HeaderCase{"JpegManyFillBytesBeforeFrame", "a.jpg", [] { return JpegWithFillBytesBeforeFrame(100001); }, 41,
                   29},
        HeaderCase{"PngCutShort", "a.png", [] { return Cut(test::MakePng(test::PatternPixels(9, 9, 2, 8, 1)), 20); },
                   std::nullopt, std::nullopt},
        HeaderCase{"JpegCutBeforeFrame", "a.jpg", [] { return Cut(JpegWithSegmentsFirst(), 12); }, std::nullopt,
                   std::nullopt},
        HeaderCase{"GifNamedPng", "a.png", [] { return Gif(5, 5); }, std::nullopt, std::nullopt},
        HeaderCase{"Empty", "a.gif", [] { return std::vector<std::uint8_t>{}; }, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// What a reader holds besides one picture, as the header tells it for the memory budget.
struct HoldingCase {
  const char* name;
  const char* fileName;
  std::function<std::vector<std::uint8_t>()> bytes;
  // Speaks of the picture as a whole and is expected true for the interlaced PNG alone. GIF rows
  // with interlaced frames expect false here, because theirs are counted in interlacedFramePixels.
  bool interlaced;
  // Three costs that are added up in different ways: the pixels of all GIF frames summed, the
  // pixels of the largest interlaced GIF frame, and the coefficients that a progressive JPEG keeps
  // until its last scan. A format that lacks such a cost expects 0.
  std::uint64_t framePixels, interlacedFramePixels, coefficientBytes;
  // Defaults to 0 so that the PNG and JPEG rows can leave it out; GIF rows give the fixed bytes of
  // each counted frame plus its own colour table.
  std::uint64_t frameOverheadBytes = 0;
};

class HeaderHolding : public ::testing::TestWithParam<HoldingCase> {};

TEST_P(HeaderHolding, TellsWhatTheReaderHoldsBesidesOnePicture) {
  const HoldingCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File(c.fileName);
  test::WriteBytes(path, c.bytes());
  // The header reader alone works on the file here and no picture is loaded, so the sample files
  // need a correct structure but not complete pixel data.
  const PictureHeader header = ReadPictureHeader(path, thumbnail::ChoosePictureKind(path));
  EXPECT_EQ(header.interlaced, c.interlaced);
  EXPECT_EQ(header.framePixels, c.framePixels);
  EXPECT_EQ(header.interlacedFramePixels, c.interlacedFramePixels);
  EXPECT_EQ(header.coefficientBytes, c.coefficientBytes);
  EXPECT_EQ(header.frameOverheadBytes, c.frameOverheadBytes);
}

// Makes a GIF with a square screen and the frames given as width, height and a third number that
// is nonzero for an interlaced frame. Frames may be larger than the screen, which is what the
// first GIF row needs.
std::vector<std::uint8_t> GifOfFrames(int screen, const std::vector<std::array<int, 3>>& frames) {
  test::GifBuilder gif(screen, screen);
  gif.GlobalColorTable(test::DistinctColors(4));
  for (const auto& [width, height, interlaced] : frames) {
    // The fields are filled by position, so a change in their order inside GifFrameSpec has to be
    // followed here. The two bytes at the end are the same for every frame whatever its size,
    // which keeps a frame of 60000 pixels tiny on disk.
    gif.Image(
        test::GifFrameSpec{0, 0, width, height, {}, interlaced != 0, {}, 2, {}, std::vector<std::uint8_t>{0x4C, 0x01}});
  }
  return gif.Trailer().Bytes();
}

// Like Jpeg, with the sampling factors of the first component as well: 1 and 1 give full colour
// (4:4:4), 2 and 2 halve the colour in both directions (4:2:0). The factors matter to the expected
// coefficient bytes because the blocks are padded to whole groups.
std::vector<std::uint8_t> JpegOf(int width, int height, int hSamp, int vSamp, bool progressive) {
  test::jpeg::Recipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.hSamp = hSamp;
  recipe.vSamp = vSamp;
  recipe.progressive = progressive;
  return test::jpeg::EncodeJpeg(recipe);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeaderHolding,
    ::testing::Values(HoldingCase{"PngStraight", "a.png",
                                  [] { return test::MakePng(test::PatternPixels(9, 9, 6, 8, 1)); }, false, 0, 0, 0},
                      HoldingCase{
                          "PngInterlaced", "a.png",
                          [] { return test::MakePng(test::PatternPixels(9, 9, 6, 8, 1), {.interlaced = true}); }, true,
                          0, 0, 0},
                      HoldingCase{"GifFrameLargerThanItsScreen", "a.gif",
                                  [] {
                                    // The frame is counted at its own 300 x 200 = 60000 pixels
                                    // although the screen is 1 x 1. An estimate made from the
                                    // screen would come out at a single pixel.
                                    return GifOfFrames(1, {{300, 200, 1}});
                                  },
                                  false, 60000, 60000, 0, graphics::kGifFrameFixedBytes},
                      HoldingCase{"GifFramesAddUpLargestInterlacedOnce", "a.gif",
                                  [] {
                                    // The pixels add up to 10000 + 2000 + 900 = 12900. Of the
                                    // interlaced frames, 100 x 100 and 30 x 30, just the larger
                                    // one counts, giving 10000 and not 10900. The fixed bytes are
                                    // due three times, once a frame.
                                    return GifOfFrames(10, {{100, 100, 1}, {50, 40, 0}, {30, 30, 1}});
                                  },
                                  false, 12900, 10000, 0, 3 * graphics::kGifFrameFixedBytes},
                      // Its own colour table of 8 entries, and frames of no pixels, which the reader
                      // passes over.
                      HoldingCase{"GifFrameTablesCountEmptyFramesDoNot", "a.gif",
                                  [] {
                                    test::GifBuilder gif(4, 4);
                                    gif.GlobalColorTable(test::DistinctColors(4));
                                    // No pixels, as its width is 0, so it must add neither to the
                                    // pixel sum nor to the fixed bytes.
                                    gif.Image(test::GifFrameSpec{.width = 0, .height = 3});
                                    // The one frame that counts: 2 x 2 = 4 pixels, and 8 table
                                    // entries of 3 bytes, 24 bytes on top of the fixed ones. The
                                    // global table adds nothing to the expected number.
                                    gif.Image(test::GifFrameSpec{.width = 2,
                                                                 .height = 2,
                                                                 .indices = std::vector<std::uint8_t>(4, 1),
                                                                 .localColorTable = test::DistinctColors(8)});
                                    return gif.Trailer().Bytes();
                                  },
                                  false, 4, 0, 0, graphics::kGifFrameFixedBytes + 8 * 3},
                      // 32 x 24 at 4:4:4: 4 x 3 blocks a component, 128 bytes each.
                      HoldingCase{"JpegProgressiveFullColour", "a.jpg", [] { return JpegOf(32, 24, 1, 1, true); },
                                  false, 0, 0, 3 * 12 * 128},
                      // 4:2:0: the first component's 4 x 3 blocks padded to 4 x 4, the others 2 x 2.
                      HoldingCase{"JpegProgressiveHalfColour", "a.jpg", [] { return JpegOf(32, 24, 2, 2, true); },
                                  false, 0, 0, (16 + 4 + 4) * 128},
                      HoldingCase{"JpegBaseline", "a.jpg", [] { return JpegOf(32, 24, 2, 2, false); }, false, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderReadingOfOtherFiles, AFifoOrAMissingFileIsNotARegularFileAndDoesNotBlock) {
  test::TempDir dir;
  const std::string fifo = dir.File("x.png");
  // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody does
  // here. A header reader that opened it in the plain way would hang the test instead of failing
  // it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadPictureHeader(fifo, graphics::PictureKind::Png).regularFile);
  EXPECT_FALSE(ReadPictureHeader(dir.File("missing.png"), graphics::PictureKind::Png).regularFile);
  // A folder can be opened for reading like a file, so it has to be told apart by its type and not
  // by whether the opening succeeds.
  EXPECT_FALSE(ReadPictureHeader(dir.Path().string(), graphics::PictureKind::Png).regularFile);
}

// --- Tasks that touch the same files ------------------------------------------------------

struct OrderCase {
  const char* name;
  std::vector<std::string> sources;
  // For each source, the positions of the earlier tasks it has to wait for, in ascending order.
  // This list and `replaces` need one entry per source, as the test reads them with the same
  // index.
  std::vector<std::vector<std::size_t>> after;
  // For each source, the earlier source whose thumbnails this task overwrites, or "" if there is
  // none. The same file named twice counts as no replacement, although the second task still waits
  // for the first.
  std::vector<std::string> replaces;
};

class TaskOrdering : public ::testing::TestWithParam<OrderCase> {};

// A task reads its source and writes thumb_ and thumb1_ files beside it. In the row
// "ReadersSinceTheLastWriter" task 0 writes d/thumb_a.png; 1 and 2 read it, so both wait for 0,
// and 2 also waits for 1 because they write the same names. Task 3 writes d/thumb_a.png again and
// waits for the writer and both readers: 0, 1, 2.
TEST_P(TaskOrdering, FollowsTheTasksThatTouchItsFiles) {
  const OrderCase& c = GetParam();
  std::vector<FileTask> tasks;
  // Each task starts with its source alone. None of these files is created, so the order has to
  // come from the paths, and "d/./a.png" has to be recognised as "d/a.png" from its text.
  for (const std::string& source : c.sources) tasks.push_back(FileTask{source, std::nullopt, {}, {}});
  OrderTasks(tasks);
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    std::vector<std::size_t> after = tasks[i].after;
    // The order inside the list carries no meaning, as a task waits for all of them, so a sorted
    // copy is compared.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.after[i]) << "task " << i;
    EXPECT_EQ(tasks[i].replacesSource, c.replaces[i]) << "task " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TaskOrdering,
    ::testing::Values(
        OrderCase{"Unrelated", {"d/a.png", "d/b.png", "e/a.png"}, {{}, {}, {}}, {"", "", ""}},
        OrderCase{"SameNameOtherKind", {"d/a.jpg", "d/a.png", "d/a.GIF"}, {{}, {0}, {1}}, {"", "d/a.jpg", "d/a.png"}},
        OrderCase{"SameFileTwice", {"d/a.png", "d/./a.png"}, {{}, {0}}, {"", ""}},
        OrderCase{"ReadsAnEarlierTasksThumbnail", {"d/a.png", "d/thumb_a.png"}, {{}, {0}}, {"", ""}},
        OrderCase{"WritesWhatAnEarlierTaskReads", {"d/thumb1_a.png", "d/a.bmp"}, {{}, {0}}, {"", ""}},
        OrderCase{"ReadersSinceTheLastWriter",
                  {"d/a.png", "d/thumb_a.png", "d/thumb_a.png", "d/a.jpg"},
                  {{}, {0}, {0, 1}, {0, 1, 2}},
                  {"", "", "", "d/a.png"}},
        OrderCase{"NoPictureKindTouchesNothing", {"d/a.jpeg", "d/a.png"}, {{}, {}}, {"", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Memory budget -----------------------------------------------------------------------

TEST(MemoryBudget, ReservationsShareTheLimitAndALargeOneRunsAlone) {
  // The numbers are plain units, chosen to follow by head: 60 are held, so 50 more are refused and
  // 40 fit exactly, after which not even 1 is left.
  MemoryBudget budget(100);
  auto sixty = budget.TryReserve(60);
  ASSERT_TRUE(sixty.has_value());
  EXPECT_FALSE(budget.TryReserve(50).has_value());
  auto forty = budget.TryReserve(40);
  EXPECT_TRUE(forty.has_value());
  EXPECT_FALSE(budget.TryReserve(1).has_value());
  // Destroying the reservation is what gives the memory back; there is no separate call for it. A
  // reservation therefore has to live as long as the work it covers.
  sixty.reset();
  EXPECT_TRUE(budget.TryReserve(60).has_value());  // and given back at once
  // More than the whole limit is refused while the 40 are still held, even though waiting for part
  // of the memory would never make 500 fit.
  EXPECT_FALSE(budget.TryReserve(500).has_value());
  forty.reset();
  // With nothing held the same request is granted, though it is five times the limit. Without this
  // exception a picture larger than the budget could never be made; the price is that nothing else
  // is admitted beside it, which the next check shows.
  auto huge = budget.TryReserve(500);
  EXPECT_TRUE(huge.has_value());
  EXPECT_FALSE(budget.TryReserve(0 + 1).has_value());
}

TEST(MemoryBudget, AWaitingReservationIsGrantedWhenMemoryIsGivenBack) {
  MemoryBudget budget(100);
  auto held = budget.TryReserve(80);
  ASSERT_TRUE(held.has_value());
  // 50 does not fit beside the 80 held, so Reserve waits if it gets there before the release; if
  // the release comes first it is granted at once. Both orders must let the thread end. Its
  // reservation dies with the lambda, so nothing stays held after the join.
  std::thread waiter([&] { MemoryBudget::Reservation r = budget.Reserve(50); });
  held.reset();
  waiter.join();  // would never return if giving back did not wake it
  // The full limit fits again, which shows that both the first reservation and the waiting
  // thread's one were given back in full.
  EXPECT_TRUE(budget.TryReserve(100).has_value());
}

TEST(MemoryEstimate, PixelsTimesFourPlusTheFileAndMoreWithMetrics) {
  PictureHeader header;
  header.regularFile = true;
  header.fileBytes = 1000;
  header.width = 300;
  header.height = 200;
  // The flags after the header say whether the file is to be made at all, whether the figures are
  // wanted, and whether further sizes are. With 60000 pixels and 1000 file bytes the estimates are
  // 241000, then 481000 with figures and 721000 with further sizes: four more bytes a pixel each
  // time.
  EXPECT_EQ(FileMaker::EstimateBytes(header, true, false), 300u * 200 * 4 + 1000);
  EXPECT_EQ(FileMaker::EstimateBytes(header, true, true), 300u * 200 * 8 + 1000);
  EXPECT_EQ(FileMaker::EstimateBytes(header, true, true, true), 300u * 200 * 12 + 1000);  // --sizes
  EXPECT_EQ(FileMaker::EstimateBytes(header, false, false), 0u);                          // fresh: nothing decoded
  // Taking away the width alone is enough to make the size unknown, though the height is still
  // there. A fixed amount then stands in for the pixels, and the file's own bytes are still added.
  header.width.reset();
  EXPECT_EQ(FileMaker::EstimateBytes(header, true, false), 1000 + FileMaker::kUnknownHeaderBytes);
  header.regularFile = false;
  // Anything but a regular file costs 0, even with a length left in fileBytes, because no picture
  // is going to be read from it.
  EXPECT_EQ(FileMaker::EstimateBytes(header, true, false), 0u);
}

TEST(MemoryBudget, IsTheLeastOfHalfTheMachineTheAddressSpaceLeftAndTheControlGroupsRoom) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  SystemMemory memory;
  memory.physicalBytes = 16 * kGiB;
  // Half of 16 GiB. The limits that are not set leave the result alone, and so does the thread
  // count as long as the address space is not limited.
  EXPECT_EQ(MemoryBudget::LimitFor(memory, 4), 8 * kGiB);
  memory.controlGroupLeft = 3 * kGiB;
  EXPECT_EQ(MemoryBudget::LimitFor(memory, 4), 3 * kGiB);
  // The job threads' stacks and heaps and the run's reserve come out of the address space.
  memory.addressSpaceLeft = 2 * kGiB;
  // Here the address space is the tightest of the three: its 2 GiB are below the group's 3 and the
  // machine's 8 even before the threads and the reserve are taken off.
  EXPECT_EQ(MemoryBudget::LimitFor(memory, 2),
            2 * kGiB - 2 * ThreadAddressSpaceBytes() - MemoryBudget::kRunReserveBytes);
  memory.addressSpaceLeft = 10 * ThreadAddressSpaceBytes();
  // 64 threads need far more than the room of ten. The sizes are unsigned, so the subtraction has
  // to stop at 0; wrapping round would turn a lack of memory into a huge limit. A limit of 0 still
  // lets work go on, since a request above the limit is granted when nothing is held.
  EXPECT_EQ(MemoryBudget::LimitFor(memory, 64), 0u);  // every file alone
  // Of room for ten threads five are given, which leaves the other half for the pictures. A
  // request below that, such as 3, is not raised.
  EXPECT_EQ(MemoryBudget::ThreadsThatFit(memory, 64), 5);
  EXPECT_EQ(MemoryBudget::ThreadsThatFit(memory, 3), 3);
  memory.addressSpaceLeft = 1;
  // One thread is the least, even if the address space has no room for it by this count; with none
  // the run could not do anything.
  EXPECT_EQ(MemoryBudget::ThreadsThatFit(memory, 8), 1);
}

struct ControlGroupCase {
  const char* name;
  // Text in the form of /proc/self/cgroup, one line per hierarchy: number, controllers, group
  // path. It is passed as text so that the result does not depend on the machine the test runs on.
  const char* cgroup;
  // Text in the form of /proc/self/mountinfo. The fourth field is the part of the hierarchy that
  // is mounted and the fifth is where; the file system's type and options follow the dash.
  const char* mountInfo;
  // The complete path of the group's folder, mount point included, or "" when no group is found.
  const char* folder;  // below the test's folder
  // Where the hierarchy begins, which is the last folder to look at when the limits are followed
  // upwards.
  const char* mountPoint;
};

class ControlGroupPlacing : public ::testing::TestWithParam<ControlGroupCase> {};

// The mounted part is cut from the front of the group's path. In the container row both are
// /docker/abc, so nothing remains and the folder is the mount point itself. In the version 1 row
// the line with the memory controller is taken, not the first line nor the "0::" one, together
// with the mount whose options name memory.
TEST_P(ControlGroupPlacing, FindsTheGroupsFolderBelowItsHierarchysMount) {
  const ControlGroupCase& c = GetParam();
  const ControlGroupPlace place = MemoryControlGroup(c.cgroup, c.mountInfo);
  EXPECT_EQ(place.folder, c.folder);
  EXPECT_EQ(place.mountPoint, c.mountPoint);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ControlGroupPlacing,
    ::testing::Values(ControlGroupCase{"Version2", "0::/user.slice/run-1.scope\n",
                                       "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n",
                                       "/sys/fs/cgroup/user.slice/run-1.scope", "/sys/fs/cgroup"},
                      ControlGroupCase{"Version2InAContainerMountedAtItsOwnGroup", "0::/docker/abc\n",
                                       "40 30 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
                                       "/sys/fs/cgroup", "/sys/fs/cgroup"},
                      ControlGroupCase{"Version1MemoryController", "5:cpu:/\n4:memory:/process_api/64c\n0::/\n",
                                       "33 32 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
                                       "36 32 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n",
                                       "/sys/fs/cgroup/memory/process_api/64c", "/sys/fs/cgroup/memory"},
                      ControlGroupCase{"None", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlGroupMemory, IsTheLeastRoomUnderAnyLimitOnTheWayUp) {
  test::TempDir dir;
  const std::string mount = dir.Path().string();
  // Two levels below the mount, so that a limit can be put on the group itself, on its parent and
  // on the top.
  fs::create_directories(mount + "/a/b");
  const auto put = [](const std::string& path, const std::string& text) {
    test::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  put(mount + "/a/b/memory.max", "max\n");
  put(mount + "/a/b/memory.current", "100\n");
  // "max" means no limit, so the 100 bytes in use lead to no number. The folders above hold no
  // limit files yet, and their absence must not count as an error or as a limit of 0.
  EXPECT_EQ(ControlGroupMemoryLeft(mount + "/a/b", mount), std::nullopt);
  put(mount + "/a/memory.max", "5000\n");
  put(mount + "/a/memory.current", "1000\n");
  // The parent's limit applies to the groups below it: 5000 - 1000 leaves 4000, although the group
  // itself is unlimited.
  EXPECT_EQ(ControlGroupMemoryLeft(mount + "/a/b", mount), 4000u);
  put(mount + "/a/b/memory.max", "2000\n");
  // Now both levels have a limit, with 2000 - 100 = 1900 left in the group and 4000 in its parent;
  // the smaller room decides.
  EXPECT_EQ(ControlGroupMemoryLeft(mount + "/a/b", mount), 1900u);
  // Version 1's files, with its "no limit" number.
  put(mount + "/memory.limit_in_bytes", "9223372036854771712\n");
  put(mount + "/memory.usage_in_bytes", "10\n");
  // The search starts at the mount this time and goes upwards only, so the limits set in a and a/b
  // play no part. The number must be understood as no limit and not returned as an enormous amount
  // of room.
  EXPECT_EQ(ControlGroupMemoryLeft(mount, mount), std::nullopt);
}

// --- Freshness ----------------------------------------------------------------------------

// A source changed after its header was read, while it is made: its thumbnails carry the time
// it had before, so the next run does not take them for fresh.
TEST(Freshness, ASourceChangedWhileItIsMadeIsNotFreshAfterwards) {
  test::TempDir dir;
  const std::string source = dir.File("a.bmp");
  test::WriteBytes(source, test::BmpBuilder(40, 30, 24).Pixels([](int x, int) { return x * 5u; }).Build());
  const FileMaker maker(MakerSettings{60, true, false});
  const FileTask task{source, std::nullopt, {}, {}};
  // Prepare reads the header, and with it the time of the last change, before Make reads the
  // picture. That order is what the test is about: a time read after the picture could belong to
  // content that never went into the thumbnails.
  const FileMaker::Prepared before = maker.Prepare(task);
  ASSERT_FALSE(before.fresh);
  ASSERT_FALSE(maker.Make(task, before).Failed());
  // With the source left alone, the thumbnails just written are recognised as up to date, so a
  // false result at the end can come from the changed time alone.
  EXPECT_TRUE(maker.Prepare(task).fresh);
  const FileMaker::Prepared again = maker.Prepare(task);
  // Rewritten between the header and the making: the thumbnails are of the new content.
  const timespec later[2] = {{0, UTIME_OMIT}, {again.header.modified.tv_sec + 5, 0}};
  // The content stays as it is; moving the modification time stands in for a rewrite. Five whole
  // seconds are more than the coarseness of file times, and UTIME_OMIT leaves the access time
  // untouched.
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), later, 0), 0);
  // Make gets the header from before the change, as it would if the file were rewritten in the
  // middle of a run.
  ASSERT_FALSE(maker.Make(task, again).Failed());
  EXPECT_FALSE(maker.Prepare(task).fresh);
}

// A sweep writes no thumbnail: with the figures asked for as well (the page's settings), it
// measures no thumbnail it does not have and gives its sizes' figures.
TEST(FileMaking, ASweepWithFiguresAskedForReadsNoThumbnailItDidNotWrite) {
  test::TempDir dir;
  const std::string source = dir.File("a.bmp");
  test::WriteBytes(source, test::BmpBuilder(80, 60, 24).Pixels([](int x, int y) { return x * 3u + y; }).Build());
  // 200 is the written size, 120 a further size for the page, and 50 and 60 the sizes of the
  // sweep. The first two are there to be ignored: the checks below expect results for the sweep
  // alone.
  const FileMaker maker(MakerSettings{200, false, true, {120}, {50, 60}});
  const FileTask task{source, std::nullopt, {}, {}};
  const FileResult result = maker.Make(task, maker.Prepare(task));
  // The message is put together only if the check fails, so `error` is read just when it holds a
  // text.
  EXPECT_FALSE(result.Failed()) << *result.error;
  ASSERT_TRUE(result.sweep.has_value());
  EXPECT_EQ(result.sweep->size(), 2u);
  // The parts of a normal run stay empty, since there is no thumbnail file they could describe.
  // The check for the missing file below confirms that none was written.
  EXPECT_FALSE(result.smooth.has_value());
  EXPECT_FALSE(result.stretched.has_value());
  EXPECT_TRUE(result.otherSizes.empty());
  EXPECT_FALSE(fs::exists(dir.File("thumb_a.png")));
}

// --- Names on a terminal ------------------------------------------------------------------

struct QuotingCase {
  const char* name;
  // Kept as a string because a file name on Linux is a row of bytes and need not be valid text;
  // some rows hold bytes that are not UTF-8.
  std::string raw;
  std::string quoted;
};

class NameQuoting : public ::testing::TestWithParam<QuotingCase> {};

// A name that prints is returned bare, even with a space or an apostrophe. Otherwise plain runs go
// in '...' and the rest in $'...', which a shell joins again: "b\rOK.png" becomes
// 'b'$'\r''OK.png'. A name that begins with a control byte starts with an empty ''. Bytes without
// a short escape are written in octal, so 0x1b gives \033, and a character that is valid UTF-8 but
// does not print is escaped byte by byte.
TEST_P(NameQuoting, QuotesNamesThatDoNotPrintAsLsShellEscapeDoes) {
  EXPECT_EQ(QuoteName(GetParam().raw), GetParam().quoted);
}

// The quoted forms are those of ls --quoting-style=shell-escape.
INSTANTIATE_TEST_SUITE_P(Names, NameQuoting,
                         ::testing::Values(QuotingCase{"Plain", "d/a b.png", "d/a b.png"},
                                           QuotingCase{"Unicode", "d/\xc3\xa9t\xc3\xa9.png", "d/\xc3\xa9t\xc3\xa9.png"},
                                           QuotingCase{"Apostrophe", "it's.png", "it's.png"},
                                           QuotingCase{"CarriageReturn", "b\rOK.png", "'b'$'\\r''OK.png'"},
                                           QuotingCase{"EscapeFirst", "\x1b[2J.png", "''$'\\033''[2J.png'"},
                                           QuotingCase{"OnlyAControl", "\x01", "''$'\\001'"},
                                           QuotingCase{"Runs", "tab\there\n.png", "'tab'$'\\t''here'$'\\n''.png'"},
                                           QuotingCase{"InvalidUtf8", "a\x9b.png", "'a'$'\\233''.png'"},
                                           QuotingCase{"C1ControlInUtf8", "x\xc2\x9by.png", "'x'$'\\302\\233''y.png'"},
                                           QuotingCase{"ApostropheBesideAControl", "it's\a", "'it'\\''s'$'\\a'"},
                                           QuotingCase{"RightToLeftOverride", "a\xe2\x80\xaetxt.png",
                                                       "'a'$'\\342\\200\\256''txt.png'"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NameQuoting, AMessageQuotesTheNamesItHoldsAndEscapesAnyOtherControlByte) {
  // The bytes from the escape to the bell are the sequence that sets a terminal window's title.
  // Printed raw, a file name could act on the terminal instead of being shown.
  const std::string name = "d/\x1b]0;x\a.bmp";
  // The name is replaced inside the message by its quoted form, and the message's own double
  // quotes stay around it. The names have to be passed in, because the message alone does not tell
  // where a name ends.
  EXPECT_EQ(QuoteNamesIn("Cannot open file \"" + name + "\". No such file", {name}),
            "Cannot open file \"'d/'$'\\033'']0;x'$'\\a''.bmp'\". No such file");
  // A control byte outside the given names gets a plain backslash escape without quotes, so a
  // message cannot return the cursor to the start of the line.
  EXPECT_EQ(QuoteNamesIn("a\rb", {}), "a\\rb");
  EXPECT_EQ(QuoteNamesIn("plain d/a.bmp", {"d/a.bmp"}), "plain d/a.bmp");
}

// --- Texts -------------------------------------------------------------------------------

struct ProgressCase {
  std::size_t done, total, failed;
  double seconds;
  const char* text;
};
class ProgressText : public ::testing::TestWithParam<ProgressCase> {};

// Without byte counts the time left follows from the files: 100 of 4000 in 10 s is 10 a second,
// and the 3900 left take 390 s, written 6:30. From an hour on the hours are added, as 7200 s show
// with 2:00:00. With nothing done there is no rate to divide by, and both figures are dashes.
TEST_P(ProgressText, SaysFilesFailuresRateAndTimeLeft) {
  const ProgressCase& c = GetParam();
  EXPECT_EQ(ProgressLine::Render(c.done, c.total, c.failed, c.seconds), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgressText,
    ::testing::Values(ProgressCase{0, 10, 0, 0.0, "0/10 files, 0 failed, -- pictures/s, -- left"},
                      ProgressCase{5, 10, 1, 2.0, "5/10 files, 1 failed, 2.5 pictures/s, 0:02 left"},
                      ProgressCase{100, 4000, 3, 10.0, "100/4000 files, 3 failed, 10.0 pictures/s, 6:30 left"},
                      ProgressCase{1, 7201, 0, 1.0, "1/7201 files, 0 failed, 1.0 pictures/s, 2:00:00 left"},
                      ProgressCase{8, 8, 0, 4.0, "8/8 files, 0 failed, 2.0 pictures/s, 0:00 left"}),
    [](const auto& info) {
      const ProgressCase& c = info.param;
      // Test names may not hold a slash, so "5/10" is written "5_of_10". The rows must differ in
      // at least one of the three counts, because the name is made from nothing else.
      return std::to_string(c.done) + "_of_" + std::to_string(c.total) + "_" + std::to_string(c.failed) + "_failed";
    });

// The time left follows the bytes: one large file among small ones does not swing it.
struct EstimateCase {
  const char* name;
  std::size_t done, total;
  double seconds;
  // Both are 0 when the sizes of the files are not known; the time left then falls back to the
  // number of files. If the total is known but nothing is done yet, there is no rate and the time
  // is given as dashes.
  std::uint64_t doneBytes, totalBytes;
  const char* text;
};
class ProgressEstimate : public ::testing::TestWithParam<EstimateCase> {};

// The pictures per second still come from the number of files, whatever the bytes say. In the row
// "LargeFileLeft" that reads 3.0 a second, while the time comes from 60 MB left at 3 MB a second.
TEST_P(ProgressEstimate, TheTimeLeftIsTheBytesLeftAtTheRateOfTheBytesDone) {
  const EstimateCase& c = GetParam();
  EXPECT_EQ(ProgressLine::Render(c.done, c.total, 0, c.seconds, c.doneBytes, c.totalBytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgressEstimate,
    ::testing::Values(
        // Three small files of 1 MB in 1 s, one of 60 MB left: 20 s, not a third of a second.
        EstimateCase{"LargeFileLeft", 3, 4, 1.0, 3'000'000, 63'000'000,
                     "3/4 files, 0 failed, 3.0 pictures/s, 0:20 left"},
        // The large one done first in 10 s: the three of 4 MB left take 2 s, not 30.
        EstimateCase{"LargeFileDone", 1, 4, 10.0, 60'000'000, 72'000'000,
                     "1/4 files, 0 failed, 0.1 pictures/s, 0:02 left"},
        EstimateCase{"NoBytesDoneYet", 1, 4, 2.0, 0, 63'000'000, "1/4 files, 0 failed, 0.5 pictures/s, -- left"},
        EstimateCase{"SizesUnknown", 2, 4, 2.0, 0, 0, "2/4 files, 0 failed, 1.0 pictures/s, 0:02 left"}),
    [](const ::testing::TestParamInfo<EstimateCase>& info) { return std::string(info.param.name); });

// The page's sizes: the written one first whatever --sizes lists, each size once.
TEST(PageSizes, TheWrittenSizeFirstThenTheOthersInTheirOrder) {
  Options o;
  // 200 is the default of --size, so a page without --sizes has this one column.
  EXPECT_EQ(PageSizes(o), std::vector<int>({200}));
  o.sizes = {50, 100, 150, 200};
  // 200 moves from the end of the list to the front and does not appear a second time.
  EXPECT_EQ(PageSizes(o), std::vector<int>({200, 50, 100, 150}));
  o.size = 120;
  // With 120 as the written size, 200 is an ordinary item again and keeps its place at the end.
  // The written size is added although --sizes does not list it.
  EXPECT_EQ(PageSizes(o), std::vector<int>({120, 50, 100, 150, 200}));
}

TEST(ProgressSummary, GivesFilesFailuresSkippedAndTime) {
  // The fraction of a second is dropped from the text. The next check takes 3725 s, which is 3600
  // + 2 x 60 + 5 and reads 1:02:05.
  EXPECT_EQ(ProgressLine::Summary(200, 1, 3, 42.4), "200 files, 1 failed, 3 skipped, 0:42");
  EXPECT_EQ(ProgressLine::Summary(2, 0, 0, 3725), "2 files, 0 failed, 0 skipped, 1:02:05");
  // Warnings are counted after the failures, never before them.
  EXPECT_EQ(ProgressLine::Summary(100, 8, 0, 42, 10), "100 files, 8 failed, 10 warnings, 0 skipped, 0:42");
  // A single warning is written in the singular. In the calls that give no number of warnings the
  // word is left out completely, unlike failures and skipped files, which are named even at 0.
  EXPECT_EQ(ProgressLine::Summary(3, 0, 1, 42, 1), "3 files, 0 failed, 1 warning, 1 skipped, 0:42");
}

struct NotReadCase {
  const char* name;
  std::vector<std::string> paths;
  const char* warning;
};
class NotRead : public ::testing::TestWithParam<NotReadCase> {};

TEST_P(NotRead, OneWarningCountsTheFilesByExtension) {
  EXPECT_EQ(NotReadWarning(GetParam().paths), GetParam().warning);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NotRead,
    ::testing::Values(NotReadCase{"None", {}, ""},
                      NotReadCase{"One", {"d/a.tif"}, "warning: 1 file not read: .tif \u00d71"},
                      NotReadCase{"MostFrequentFirstCaseFolded",
                                  {"d/a.tif", "d/b.JPEG", "d/c.jpeg", "e/f.TIF", "d/g.jpeg"},
                                  "warning: 5 files not read: .jpeg \u00d73, .tif \u00d72"},
                      NotReadCase{"NoExtensionAndDotsInFolders",
                                  {"d.x/README", "d.x/notes.txt"},
                                  "warning: 2 files not read: .txt \u00d71, no extension \u00d71"}),
    [](const ::testing::TestParamInfo<NotReadCase>& info) { return std::string(info.param.name); });

TEST(ScanOperands, KeepsTheFilesLeftOutAsDataWithTheirFolder) {
  test::TempDir dir;
  // The five names fall into three groups: a.png is a task, b.jpeg and c.TIF are pictures of kinds
  // the tool does not read, and thumb_a.png and notes.txt are passed over without a word. The
  // content is the same three bytes everywhere, so the names alone decide.
  for (const char* name : {"b.jpeg", "a.png", "c.TIF", "thumb_a.png", "notes.txt"})
    test::WriteBytes(dir.File(name), {1, 2, 3});
  const OperandScan scan = ScanOperandsAndLeftOut({dir.Path().string()}, false);
  ASSERT_EQ(scan.tasks.size(), 1u);
  EXPECT_EQ(scan.tasks[0].source, dir.File("a.png"));
  EXPECT_EQ(scan.tasks[0].bytes, 3u);
  // The list is compared in the order of the names. A folder hands out its entries in no fixed
  // order, so the scan has to sort them for this to hold on each file system.
  EXPECT_EQ(scan.notRead, (std::vector<std::string>{dir.File("b.jpeg"), dir.File("c.TIF")}));
}

TEST(QualityLine, NamesTheThumbnailAndItsMethodWithItsFiguresHowItWasFlattenedAndAnEnlargement) {
  // One outcome is changed step by step and formatted again, so the figures that are not touched
  // carry over from one check to the next.
  ThumbnailOutcome t;
  t.path = "d/thumb_a.png";
  t.psnr = 34.123;
  t.ssim = 0.97314;
  EXPECT_EQ(TextReport::QualityLine(compare::Method::ScaleImage, t, ""),
            "d/thumb_a.png (ScaleImage): PSNR 34.12 dB, SSIM 0.9731 against a Mitchell reference in linear light");
  t.backdrop = "flattened over the background colour #FF0000";
  EXPECT_EQ(TextReport::QualityLine(compare::Method::ScaleImage, t, ""),
            "d/thumb_a.png (ScaleImage): PSNR 34.12 dB, SSIM 0.9731 against a Mitchell reference in linear light, "
            "flattened over the background colour #FF0000");
  t.path = "d/thumb1_a.png";
  // Two identical pictures have no error to divide by, so their PSNR is infinite. The line has to
  // say "inf" instead of a number.
  t.psnr = std::numeric_limits<double>::infinity();
  t.ssim = 1.0;
  t.backdrop = "flattened onto white";
  EXPECT_EQ(TextReport::QualityLine(compare::Method::StretchDraw, t, "4.40"),
            "d/thumb1_a.png (StretchDraw): PSNR inf dB, SSIM 1.0000 against a Mitchell reference in linear light, "
            "flattened onto white, enlarged 4.40 times");
  // A transparent picture's figures as seen on the page end the line.
  t.seenPsnr = 18.204;
  // These come with a fourth argument, the page's colour, and are set off by a semicolon because
  // they compare against something else than the figures before them. The rounding is the same:
  // 18.204 gives 18.20 and 0.81234 gives 0.8123.
  t.seenSsim = 0.81234;
  EXPECT_EQ(TextReport::QualityLine(compare::Method::StretchDraw, t, "", "#102030"),
            "d/thumb1_a.png (StretchDraw): PSNR inf dB, SSIM 1.0000 against a Mitchell reference in linear light, "
            "flattened onto white; as seen on #102030: PSNR 18.20 dB, SSIM 0.8123");
}

// The factor as the window and the page write it: 200 over 64 is 3.125, which "%.2f" alone
// would print as 3.12.
TEST(SweepLine, NamesStretchDrawFirstWithEachFilePrefixAndTheSharedFactor) {
  SweepRow row;
  row.size = 200;
  row.scale = 200.0 / 64;
  // The values have one digit more than the line shows, so the check covers the rounding too:
  // 30.954 becomes 30.95 and 0.90051 becomes 0.9005.
  row.smoothWidth = 200, row.smoothHeight = 150, row.smoothPsnr = 30.954, row.smoothSsim = 0.90051;
  row.stretchedWidth = 200, row.stretchedHeight = 150;
  row.stretchedPsnr = std::numeric_limits<double>::infinity(), row.stretchedSsim = 1;
  EXPECT_EQ(TextReport::SweepLine("d/a.png", 64, 48, row),
            "d/a.png: 200 px: StretchDraw (thumb1_) 200x150 PSNR inf dB SSIM 1.0000, ScaleImage (thumb_) 200x150 PSNR "
            "30.95 dB SSIM 0.9005, enlarged 3.13 times");
  row.size = 50;
  // 50 over 64 is below 1, a reduction, so the note on enlargement has to be missing from the end
  // of the line.
  row.scale = 50.0 / 64;
  EXPECT_FALSE(TextReport::SweepLine("d/a.png", 64, 48, row).ends_with("times"));
}

// A small decoder of the test's own, so the encoded names are not checked with the code that wrote
// them. It expects the standard alphabet without line breaks.
std::string Base64Decode(const std::string& text) {
  // The position of a character in this string is its value, from 0 to 63, so the order must not
  // be changed.
  static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<std::uint32_t>(kDigits.find(c));
    count += 6;
    // Each character adds 6 bits, and a byte is taken out once 8 are waiting; the mask hides bits
    // that were used before. In "YQ==" Y is 24 and Q is 16, together 011000010000: the upper eight
    // bits are 0x61, the letter a, and the four left over are padding and are dropped.
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

struct NameCase {
  const char* name;
  std::string fileName;
  bool utf8;
};
class JsonNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(JsonNames, EveryNameGivesOneLineOfValidJsonThatKeepsItsBytes) {
  // The name under test also goes into the smooth thumbnail's path and the error message, so the
  // three places where a file name reaches the report are covered at once.
  const std::string source = "dir/" + GetParam().fileName + ".bmp";
  FileResult result;
  result.source = source;
  result.kind = graphics::PictureKind::Bitmap;
  result.size = 120;
  result.smooth = ThumbnailOutcome{"dir/thumb_" + GetParam().fileName + ".png",
                                   120,
                                   80,
                                   999,
                                   std::nullopt,
                                   std::nullopt,
                                   std::nullopt,
                                   std::nullopt};
  result.error = "Cannot open file \"" + source + "\". No such file or directory";

  const std::string line = JsonReport::Format(result);
  // One result is one line, so a reader can split the output at line ends. The name with a line
  // break in it must therefore come out escaped.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  nlohmann::json object;
  // Parsing also rejects invalid UTF-8, so a raw byte from a name would fail here. The test ends
  // on failure, as there would be no object to look into.
  ASSERT_NO_THROW(object = nlohmann::json::parse(line)) << line;
  if (GetParam().utf8) {
    EXPECT_EQ(object["source"], source);
    EXPECT_EQ(object["smooth"]["path"], result.smooth->path);
    // The second form is there just for names that need it, so its presence tells a reader that
    // `source` is not exact.
    EXPECT_FALSE(object.contains("source_base64"));
  } else {
    // U+FFFD takes the place of the bytes that are not valid, and with them gone the file could
    // not be found again from this text. The base64 field keeps the path byte for byte.
    EXPECT_NE(object["source"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);  // U+FFFD
    EXPECT_EQ(Base64Decode(object["source_base64"]), source);
    EXPECT_EQ(Base64Decode(object["smooth"]["path_base64"]), result.smooth->path);
  }
  // The message holds the damaged name too but has no base64 form, so the test asks just for a
  // string here; the parse above has shown that its text is valid.
  EXPECT_TRUE(object["error"].is_string());
}

INSTANTIATE_TEST_SUITE_P(
    Names, JsonNames,
    ::testing::Values(NameCase{"Plain", "holiday", true}, NameCase{"Quotes", "he said \"hi\"", true},
                      NameCase{"Backslashes", "back\\slash\\\\", true},
                      NameCase{"ControlCharacters", std::string("tab\tline\nbell\x07nul-less\x1f"), true},
                      NameCase{"Unicode", "\xC3\xBCn\xC3\xAF\xE2\x82\xAC", true},
                      NameCase{"Latin1Bytes", "\xE9t\xE9", false},
                      NameCase{"LoneContinuationAndCutSequence", "a\x80z\xE2\x82", false},
                      NameCase{"EncodedSurrogate", "\xED\xA0\x80", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReportFields, ASuccessWithFiguresHasEveryField) {
  FileResult result;
  result.source = "d/a.png";
  result.kind = graphics::PictureKind::Png;
  result.width = 640;
  result.height = 480;
  result.size = 200;
  result.smooth =
      ThumbnailOutcome{"d/thumb_a.png",        200,         150, 1234, std::numeric_limits<double>::infinity(), 1.0,
                       "flattened over black", std::nullopt};
  result.stretched =
      ThumbnailOutcome{"d/thumb1_a.png", 200, 150, 2345, 31.456, 0.912345, "flattened onto white", std::nullopt};
  // Set one by one after the outcome is built, as the lists above end before these fields. The
  // figures have more digits than the report gives: two decimals are kept for PSNR and four for
  // SSIM.
  result.smooth->seenPsnr = 12.345;
  result.smooth->seenSsim = 0.61234;
  result.stretched->seenPsnr = 31.456;
  result.stretched->seenSsim = 0.91234;
  result.transparent = true;
  // 200 over 640. It is below 1, which is why "enlarges" is expected to be false.
  result.scale = 0.3125;
  // The method and the flag appear in the report as "closer" and "robust"; the method is written
  // by the name StretchDraw. The third value, -0.3, has no field in the expected object.
  result.verdict = compare::PictureVerdict{compare::CloserMethod::Stretched, false, -0.3};
  result.milliseconds = 12.345;
  // Comparing parsed objects and not the text leaves the order of the fields and the spacing free.
  const nlohmann::json object = nlohmann::json::parse(JsonReport::Format(result));
  // The comparison is of the whole object, so a field that is missing or one too many fails, for
  // example an "error" in a successful result. JSON has no infinity, so that PSNR is the text
  // "inf" where other values are numbers, and the time keeps one decimal: 12.345 ms gives 12.3.
  const nlohmann::json expected = {{"source", "d/a.png"},
                                   {"kind", "png"},
                                   {"width", 640},
                                   {"height", 480},
                                   {"size", 200},
                                   {"smooth",
                                    {{"path", "d/thumb_a.png"},
                                     {"width", 200},
                                     {"height", 150},
                                     {"bytes", 1234},
                                     {"psnr", "inf"},
                                     {"ssim", 1.0},
                                     {"backdrop", "flattened over black"},
                                     {"seen_psnr", 12.35},
                                     {"seen_ssim", 0.6123}}},
                                   {"stretched",
                                    {{"path", "d/thumb1_a.png"},
                                     {"width", 200},
                                     {"height", 150},
                                     {"bytes", 2345},
                                     {"psnr", 31.46},
                                     {"ssim", 0.9123},
                                     {"backdrop", "flattened onto white"},
                                     {"seen_psnr", 31.46},
                                     {"seen_ssim", 0.9123}}},
                                   {"transparent", true},
                                   {"scale", 0.3125},
                                   {"enlarges", false},
                                   {"closer", "StretchDraw"},
                                   {"robust", false},
                                   {"skipped", false},
                                   {"ms", 12.3}};
  EXPECT_EQ(object, expected) << object.dump();
}

}  // namespace
}  // namespace velmora::cli
