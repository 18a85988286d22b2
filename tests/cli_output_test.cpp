// What velmora-thumbs prints and how it fails to print: the JSON report, NUL-separated
// paths, the quality lines, the progress line on a terminal and never elsewhere, save
// failures that name the thumbnail, standard output that cannot be written, lack of memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "support/png_builder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::RunThumbsTool;
using test::ToolOptions;
using test::ToolRun;
using test::cli::BusyBmp;
using test::cli::PathsOf;

// Splits text at each newline and drops the newline itself. A tail without a final newline is not
// returned, so "a\nb" gives just "a", and empty text gives an empty list. Size checks on the
// result therefore count finished lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// --- JSON -------------------------------------------------------------------------------

TEST(JsonReport, OneObjectALineWithTheSizesTheFilesHave) {
  test::TempDir dir;
  const std::string good = dir.File("good.bmp"), bad = dir.File("bad.png");
  test::WriteBytes(good, BusyBmp(90, 60));
  // Six bytes: the start of the PNG signature and then zeros. That is enough for the kind to be
  // reported as png below, but there is no header to read a width from.
  test::WriteBytes(bad, {0x89, 'P', 'N', 'G', 0, 0});
  const ToolRun run = RunThumbsTool({"--json", "--size", "75", good, bad});
  // One failed file makes the whole run end with 1, although the other file was made and has its
  // own object.
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = Lines(run.out);
  // An ASSERT, since the code below indexes both lines and must not run on a shorter list.
  ASSERT_EQ(lines.size(), 2u) << run.out;

  const nlohmann::json made = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(made["source"], good);
  EXPECT_EQ(made["kind"], "bmp");
  EXPECT_EQ(made["width"], 90);
  EXPECT_EQ(made["height"], 60);
  EXPECT_EQ(made["size"], 75);
  EXPECT_EQ(made["skipped"], false);
  EXPECT_TRUE(made["ms"].is_number());
  EXPECT_FALSE(made.contains("error"));
  for (const char* key : {"smooth", "stretched"}) {
    const nlohmann::json& t = made[key];
    const std::string path = t["path"];
    // The source's extension is replaced by .png, and the prefix tells the two methods apart:
    // thumb_ for smooth, thumb1_ for stretched.
    EXPECT_EQ(path, dir.File(std::string(key) == "smooth" ? "thumb_good.png" : "thumb1_good.png"));
    EXPECT_EQ(t["width"], 75);
    // The longer side becomes 75 and the other follows: 60 * 75 / 90 = 50, with no remainder, so
    // both methods must agree on it.
    EXPECT_EQ(t["height"], 50);
    EXPECT_EQ(t["bytes"], fs::file_size(path));
    // Figures belong to --metrics runs, so a plain --json run must leave the key out altogether.
    EXPECT_FALSE(t.contains("psnr"));
  }

  const nlohmann::json failed = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(failed["source"], bad);
  EXPECT_EQ(failed["kind"], "png");
  // A failed file keeps its width key with a null value, while the thumbnail objects are absent. A
  // reader of the report has to handle both forms.
  EXPECT_TRUE(failed["width"].is_null());
  EXPECT_FALSE(failed.contains("smooth"));
  const std::string error = failed["error"];
  // The failure line on standard error says the same.
  EXPECT_EQ(run.err, "velmora-thumbs: " + bad + ": " + error + "\n");
}

TEST(JsonReport, MetricsAddTheFiguresOfEachThumbnail) {
  test::TempDir dir;
  test::WriteBytes(dir.File("a.bmp"), BusyBmp(64, 48));
  const ToolRun run = RunThumbsTool({"--json", "--metrics", "-s", "50", dir.File("a.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  // One source gives one object, so the whole output can be parsed without splitting it into
  // lines.
  const nlohmann::json object = nlohmann::json::parse(run.out);
  EXPECT_EQ(object["transparent"], false);
  EXPECT_EQ(object["enlarges"], false);
  // 50 / 64 is 0.78125, and the report carries it rounded to four decimals. The comparison is
  // nearly exact, so a change in the rounding fails here.
  EXPECT_DOUBLE_EQ(object["scale"].get<double>(), 0.7813);
  for (const char* key : {"smooth", "stretched"}) {
    EXPECT_FALSE(object[key].contains("backdrop")) << object.dump();
    EXPECT_TRUE(object[key]["psnr"].is_number()) << object.dump();
    EXPECT_GT(object[key]["ssim"].get<double>(), -1.0);
    // Strictly below 1: a busy picture loses detail when it shrinks, so its thumbnail must not
    // come out equal to the reference.
    EXPECT_LT(object[key]["ssim"].get<double>(), 1.0);
  }
}

// Names a file system allows and JSON must escape; the last two are not UTF-8.
TEST(JsonReport, AnyFileNameGivesValidJsonThatKeepsItsBytes) {
  test::TempDir dir;
  // The order matters, because the loop below tells the UTF-8 names by their index. In the fourth
  // name the byte E9 opens a three-byte sequence but a "t" follows; in the fifth, E2 82 lacks its
  // third byte.
  const std::vector<std::string> names{"quote\"d.bmp", "back\\slash.bmp", std::string("ctrl\x01\t\nz.bmp"),
                                       "\xE9t\xE9.bmp", "cut\xE2\x82.bmp"};
  for (const std::string& name : names) test::WriteBytes(dir.File(name), BusyBmp(6, 4));
  std::vector<std::string> arguments{"--json"};
  for (const std::string& name : names) arguments.push_back(dir.File(name));
  const ToolRun run = RunThumbsTool(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // This also checks the escaping: a raw newline from the third name would split its object and
  // give more lines than names.
  ASSERT_EQ(lines.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const nlohmann::json object = nlohmann::json::parse(lines[i]);
    const bool utf8 = i < 3;
    // The base64 key must be there exactly when the name is not valid UTF-8, so for the first
    // three names its presence is an error.
    EXPECT_EQ(object.contains("source_base64"), !utf8) << lines[i];
    // Compared for the UTF-8 names alone, as a JSON string cannot hold the raw bytes of the other
    // two.
    if (utf8) EXPECT_EQ(object["source"], dir.File(names[i]));
    EXPECT_TRUE(object["smooth"]["path"].is_string());
  }
}

// --- Plain output -----------------------------------------------------------------------

TEST(NullSeparated, EveryLineEndsWithNulSoANewlineInANameIsKept) {
  test::TempDir dir;
  const std::string odd = dir.File("two\nlines.bmp");
  test::WriteBytes(odd, BusyBmp(6, 4));
  const ToolRun run = RunThumbsTool({"-0", odd});
  EXPECT_EQ(run.status, 0) << run.err;
  // The NULs are appended as characters, because a literal "\0" would be taken as an empty C
  // string and add nothing. The newline inside the name stays as it is, and no newline ends the
  // paths.
  EXPECT_EQ(run.out, dir.File("thumb_two\nlines.png") + '\0' + dir.File("thumb1_two\nlines.png") + '\0');
}

TEST(QualityLines, FollowEachFilesPathsAndSayHowATransparentSourceWasFlattenedAndAnEnlargementAndSeen) {
  test::TempDir dir;
  const std::string busy = dir.File("busy.bmp"), flat = dir.File("flat.bmp"), clear = dir.File("clear.png");
  test::WriteBytes(busy, BusyBmp(64, 48));
  // One colour everywhere, so that resampling changes nothing and the figures reach their limits:
  // PSNR inf and SSIM 1.0000.
  test::WriteBytes(flat, test::BmpBuilder(40, 40, 24).Pixels([](int, int) { return 0x336699u; }).Build());
  // Four samples a pixel, all 200, alpha included: every pixel is partly transparent, which calls
  // for the flattening notes and the second set of figures.
  test::PngPixels half{20, 20, 6, 8, std::vector<std::uint16_t>(20 * 20 * 4, 200)};
  test::WriteBytes(clear, test::MakePng(half));
  const ToolRun run = RunThumbsTool({"--metrics", "-s", "50", busy, flat, clear});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // Three files with four lines each: the thumb_ path, the thumb1_ path, the StretchDraw figures
  // and the ScaleImage figures. The figures come in the reverse order of the paths, hence the
  // offsets 2 and 3 below.
  ASSERT_EQ(lines.size(), 12u) << run.out;
  // PSNR has two decimals or is the word inf, which stands for a thumbnail equal to its reference.
  // SSIM has four decimals and may be negative.
  const std::string figures =
      R"(: PSNR ([0-9]+\.[0-9]{2}|inf) dB, SSIM -?[01]\.[0-9]{4} against a Mitchell reference in linear light)";
  for (std::size_t file = 0; file < 3; ++file) {
    // The paths as without --metrics, then the figures in the methods' order: StretchDraw's
    // thumbnail first, each named.
    const std::string smooth = lines[file * 4] + " (ScaleImage)", stretched = lines[file * 4 + 1] + " (StretchDraw)";
    // 64 x 48 shrinks to 50; 40 x 40 and 20 x 20 are enlarged.
    const std::string enlarged[] = {"", ", enlarged 1\\.25 times", ", enlarged 2\\.50 times"};
    // A transparent picture's figures as seen on a white page end its lines.
    const std::string seen = R"(; as seen on white: PSNR ([0-9]+\.[0-9]{2}|inf) dB, SSIM -?[01]\.[0-9]{4})";
    // The parts have a fixed order. For the third file the line must end ", flattened over black,
    // enlarged 2.50 times; as seen on white: ..." (50 / 20 = 2.50); for the first file nothing
    // follows the figures.
    const std::string suffix = (file == 2 ? ", flattened over black" : "") + enlarged[file] + (file == 2 ? seen : "");
    // The path and method name are literal text, so each special character gets a backslash first:
    // "(ScaleImage)" becomes "\(ScaleImage\)". The figures and the suffix are patterns already and
    // are added after that step, or their own operators would be escaped too.
    EXPECT_TRUE(std::regex_match(
        lines[file * 4 + 3],
        std::regex(std::regex_replace(smooth, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + figures + suffix)))
        << lines[file * 4 + 3];
    // The two methods treat transparency differently: the StretchDraw thumbnail is flattened onto
    // white, the ScaleImage one over black. The enlargement and the figures on white read the same
    // for both.
    const std::string stretchedSuffix =
        (file == 2 ? ", flattened onto white" : "") + enlarged[file] + (file == 2 ? seen : "");
    EXPECT_TRUE(std::regex_match(
        lines[file * 4 + 2], std::regex(std::regex_replace(stretched, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                        figures + stretchedSuffix)))
        << lines[file * 4 + 2];
  }
  // A flat picture's thumbnails equal their references.
  EXPECT_NE(lines[7].find("PSNR inf dB, SSIM 1.0000"), std::string::npos) << lines[7];
  EXPECT_EQ(lines[3].find("inf"), std::string::npos) << lines[3];
}

// --- Sweep ----------------------------------------------------------------------------------

// For every size the sweep gives what --metrics gives for the files made at that size, for an
// opaque picture that shrinks and a transparent one that is enlarged; the sweep itself writes
// no file.
TEST(Sweep, FiguresAtEachSizeAreThoseOfMetricsAndNoFileIsWritten) {
  test::TempDir dir;
  const std::string busy = dir.File("busy.bmp"), clear = dir.File("clear.png");
  test::WriteBytes(busy, BusyBmp(300, 173));
  test::PngPixels half{60, 45, 6, 8, {}};
  for (int i = 0; i < 60 * 45; ++i) {
    // Red, green, blue and alpha of pixel i. Green follows the column and blue the row, reaching
    // 59 * 4 = 236 and 44 * 5 = 220, so both fit 8 bits. Every third pixel has an alpha of i %
    // 251, starting with 0 at i = 0; the others are opaque.
    half.samples.insert(half.samples.end(), {std::uint16_t(i * 7 % 256), std::uint16_t(i % 60 * 4),
                                             std::uint16_t(i / 60 * 5), std::uint16_t(i % 3 ? 255 : i % 251)});
  }
  test::WriteBytes(clear, test::MakePng(half));
  // First size, last size and step: 50, 135 and 220, with the last included. All three shrink the
  // 300-pixel picture, while the 60-pixel one is enlarged at 135 and 220.
  const ToolRun sweep = RunThumbsTool({"--json", "--sweep", "50:220:85", busy, clear});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  // The two entries are the sources. This count must come before the loop below, whose --metrics
  // runs write thumbnails into the same folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 2);

  const std::vector<std::string> lines = Lines(sweep.out);
  ASSERT_EQ(lines.size(), 2u) << sweep.out;
  for (std::size_t file = 0; file < 2; ++file) {
    const nlohmann::json swept = nlohmann::json::parse(lines[file]);
    ASSERT_EQ(swept["sweep"].size(), 3u) << swept.dump();
    // The sizes stand in the points of the sweep, so the object has no size of its own.
    EXPECT_FALSE(swept.contains("size"));
    for (const nlohmann::json& point : swept["sweep"]) {
      const int size = point["size"].get<int>();
      // A separate run for each file and size, six in all, is the yardstick for the sweep's
      // figures.
      const ToolRun metrics =
          RunThumbsTool({"--json", "--metrics", "-s", std::to_string(size), file == 0 ? busy : clear});
      ASSERT_EQ(metrics.status, 0) << metrics.err;
      const nlohmann::json made = nlohmann::json::parse(metrics.out);
      for (const char* method : {"smooth", "stretched"}) {
        for (const char* field : {"width", "height", "psnr", "ssim"}) {
          // The JSON values are compared without a tolerance, so the sweep has to scale, measure
          // and round just as a --metrics run does.
          EXPECT_EQ(point[method][field], made[method][field]) << size << " " << method << " " << field;
        }
      }
      EXPECT_EQ(point["enlarges"], made["enlarges"]);
      EXPECT_EQ(point["scale"], made["scale"]);
    }
  }
  // The same as text: one line a size, an enlargement said.
  const ToolRun text = RunThumbsTool({"--sweep", "50:220:85", clear});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> rows = Lines(text.out);
  ASSERT_EQ(rows.size(), 3u) << text.out;
  // The methods round the shorter side differently: 45 * 50 / 60 = 37.5 gives 37 for StretchDraw
  // and 38 for ScaleImage. The pattern must match the whole row, so it also shows that no
  // enlargement is claimed at 50 px, below the picture's 60.
  EXPECT_TRUE(
      std::regex_match(rows[0], std::regex(std::regex_replace(clear, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                           R"(: 50 px: StretchDraw \(thumb1_\) 50x37 PSNR [0-9.]+ dB SSIM [0-9.]+, )"
                                           R"(ScaleImage \(thumb_\) 50x38 PSNR [0-9.]+ dB SSIM [0-9.]+)")))
      << rows[0];
  // 220 / 60 = 3.667, printed with two decimals.
  EXPECT_TRUE(rows[2].ends_with(", enlarged 3.67 times")) << rows[2];
}

// A 4740 x 50 picture has no thumbnail at 50 px (its shorter side would be 0): the sweep gives
// the sizes it can take and says once which it left out; a picture that can take none fails.
TEST(Sweep, SizesAPictureCannotTakeAreLeftOutWithOneNote) {
  test::TempDir dir;
  const std::string wide = dir.File("wide.bmp"), thin = dir.File("thin.bmp");
  test::WriteBytes(wide, BusyBmp(4740, 50));
  // Far too flat for either size asked of it below: even at 60 px the shorter side would be 2 * 60
  // / 4000 = 0.03.
  test::WriteBytes(thin, BusyBmp(4000, 2));
  const ToolRun run = RunThumbsTool({"--json", "--sweep", "50:150:50", wide});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json swept = nlohmann::json::parse(run.out);
  // At 100 px the shorter side is 50 * 100 / 4740 = 1.05 and at 150 px 1.58, so both keep at least
  // one pixel. At 50 px it is 0.53 and the size is dropped.
  ASSERT_EQ(swept["sweep"].size(), 2u) << swept.dump();
  EXPECT_EQ(swept["sweep"][0]["size"], 100);
  EXPECT_EQ(swept["sweep"][1]["size"], 150);
  const std::vector<std::string> notes = Lines(run.err);
  ASSERT_EQ(notes.size(), 1u) << run.err;
  EXPECT_TRUE(notes[0].starts_with("velmora-thumbs: " + wide + ": no thumbnail at 50 px: ")) << notes[0];
  // The JSON note is the line on standard error without the program name and the source, so the
  // two texts cannot drift apart.
  EXPECT_EQ(swept["note"], notes[0].substr(("velmora-thumbs: " + wide + ": ").size()));

  // So for a tall picture: 3 x 400 has no thumbnail at 50 px, but keeps its larger sizes.
  const std::string tall = dir.File("tall.bmp");
  test::WriteBytes(tall, BusyBmp(3, 400));
  // The sizes are 50 and 220. The width would be 3 * 50 / 400 = 0.375 at the first and 1.65 at the
  // second.
  const ToolRun narrow = RunThumbsTool({"--json", "--sweep", "50:220:170", tall});
  ASSERT_EQ(narrow.status, 0) << narrow.err;
  const nlohmann::json tallSwept = nlohmann::json::parse(narrow.out);
  ASSERT_EQ(tallSwept["sweep"].size(), 1u) << tallSwept.dump();
  EXPECT_EQ(tallSwept["sweep"][0]["size"], 220);
  EXPECT_TRUE(narrow.err.starts_with("velmora-thumbs: " + tall + ": no thumbnail at 50 px: ")) << narrow.err;

  const ToolRun none = RunThumbsTool({"--sweep", "50:60", thin});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  // A single failure line for the picture, not one for each size it cannot take.
  EXPECT_EQ(Lines(none.err).size(), 1u) << none.err;
}

// --- Failures to write --------------------------------------------------------------------

struct SaveCase {
  const char* name;
  // Puts the obstacle into the folder after the source is written and before the tool runs.
  std::function<void(const test::TempDir&)> obstruct;
  // Whether thumb_a.png is still made. If so, its path is expected on standard output even though
  // the file as a whole fails.
  bool smoothWritten;
  const char* thumbnail;
  // The system's text for the error, which must end the failure line word for word.
  const char* reason;
};
class SaveFailures : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveFailures, NameTheThumbnailAndTheSystemsReason) {
  const SaveCase& c = GetParam();
  test::TempDir dir;
  const std::string source = dir.File("a.bmp");
  test::WriteBytes(source, BusyBmp(30, 20));
  c.obstruct(dir);
  const ToolRun run = RunThumbsTool({source});
  EXPECT_EQ(run.status, 1);
  // A finished first thumbnail is reported although the second fails; if the first fails, nothing
  // is printed, not even the path of the second.
  EXPECT_EQ(run.out, c.smoothWritten ? dir.File("thumb_a.png") + "\n" : "");
  EXPECT_EQ(run.err, "velmora-thumbs: " + source + ": cannot write " + dir.File(c.thumbnail) + ": " + c.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Obstacles, SaveFailures,
                         ::testing::Values(SaveCase{"FolderInTheWay",
                                                    [](const test::TempDir& d) {
                                                      // A folder holds the name of the thumbnail made
                                                      // first, so neither path may appear in the output.
                                                      fs::create_directory(d.File("thumb_a.png"));
                                                    },
                                                    false, "thumb_a.png", "Is a directory"},
                                           SaveCase{"ReadOnlyThumbnail",
                                                    [](const test::TempDir& d) {
                                                      // The file has to exist before its mode can be
                                                      // changed to read-only. thumb_a.png has no obstacle,
                                                      // so it is made and printed before this one fails.
                                                      test::WriteBytes(d.File("thumb1_a.png"), {1});
                                                      ::chmod(d.File("thumb1_a.png").c_str(), 0444);
                                                    },
                                                    true, "thumb1_a.png", "Permission denied"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StdoutCase {
  const char* name;
  ToolOptions::Stdout mode;
  const char* reason;
};
class UnwritableOutput : public ::testing::TestWithParam<StdoutCase> {};

TEST_P(UnwritableOutput, FailsTheRunWithAMessageAfterMakingTheThumbnails) {
  test::TempDir dir;
  const std::string a = dir.File("a.bmp"), b = dir.File("b.bmp");
  test::WriteBytes(a, BusyBmp(30, 20));
  test::WriteBytes(b, BusyBmp(20, 30));
  ToolOptions options;
  options.stdoutMode = GetParam().mode;
  // Two files on two jobs give four paths that cannot be written, yet the check on standard error
  // below allows one message for the whole run.
  const ToolRun run = RunThumbsTool({"-j2", a, b}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string("velmora-thumbs: cannot write to standard output: ") + GetParam().reason + "\n");
  // Made all the same, and whole: no printed path went into a file opened in the place of
  // a closed standard output.
  for (const char* thumbnail : {"thumb_a.png", "thumb1_a.png", "thumb_b.png", "thumb1_b.png"}) {
    // An empty error from the decoder means a complete PNG. This matters most with standard output
    // closed: the system hands out the lowest free descriptor, so a thumbnail could be opened as
    // number 1 and receive the printed paths.
    EXPECT_EQ(test::DecodeWithLibpng(test::ReadBytes(dir.File(thumbnail))).error, "") << thumbnail;
  }
}

// Writing to the full device fails for lack of space, writing to a closed descriptor because it is
// not open. The run must handle both in the same way.
INSTANTIATE_TEST_SUITE_P(Outputs, UnwritableOutput,
                         ::testing::Values(StdoutCase{"Full", ToolOptions::Stdout::DevFull, "No space left on device"},
                                           StdoutCase{"Closed", ToolOptions::Stdout::Closed, "Bad file descriptor"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnwritableOutputOfHelp, FailsWithTheSameMessage) {
  // These requests handle no picture, so the failed write is the sole reason for the status of 1.
  for (const char* request : {"--help", "--version"}) {
    ToolOptions options;
    options.stdoutMode = ToolOptions::Stdout::DevFull;
    const ToolRun run = RunThumbsTool({request}, options);
    EXPECT_EQ(run.status, 1) << request;
    EXPECT_EQ(run.err, "velmora-thumbs: cannot write to standard output: No space left on device\n") << request;
  }
}

TEST(LackOfMemory, IsASentenceAndTheNextFileStillRuns) {
  test::TempDir dir;
  // A run-length bitmap of 16384 x 16384 that ends at once: small on disk, 256 MiB decoded.
  const std::string huge = dir.File("huge.bmp"), small = dir.File("small.bmp");
  test::WriteBytes(huge, test::BmpBuilder(16384, 16384, 8).Rle({0x00, 0x01}).Build());
  test::WriteBytes(small, BusyBmp(20, 20));
  ToolOptions options;
  // 200 MiB is 209,715,200 bytes, less than the 268,435,456 the decoded bitmap needs at one byte a
  // pixel. That file cannot fit, while the 20 x 20 one can.
  options.addressSpaceBytes = std::uint64_t{200} << 20;
  // One job takes the files in turn, so the small picture is made by a process that has already
  // run out of memory once.
  const ToolRun run = RunThumbsTool({"-j1", huge, small}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, PathsOf({small}));
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  // A search from the back limited to position 0 finds the text just at the start of the line, so
  // this tests the prefix.
  EXPECT_EQ(lines[0].rfind("velmora-thumbs: " + huge + ": ", 0), 0u) << lines[0];
  // The user should read about memory in words and not see the name of the C++ exception.
  EXPECT_EQ(lines[0].find("bad_alloc"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("memory"), std::string::npos) << lines[0];
}

// --- Progress -----------------------------------------------------------------------------

struct ProgressCase {
  const char* name;
  // Passed to the tool before the file names.
  std::vector<std::string> options;
  int files;
  // Whether the tool's standard error is a terminal; standard output is captured in either case.
  bool terminal;
  bool shown;
};
class Progress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, OnlyOnATerminalForMoreThanOneFileAndNotQuiet) {
  const ProgressCase& c = GetParam();
  test::TempDir dir;
  std::vector<std::string> arguments = c.options;
  std::vector<std::string> sources;
  for (int i = 0; i < c.files; ++i) {
    sources.push_back(dir.File("p" + std::to_string(i) + ".bmp"));
    test::WriteBytes(sources.back(), BusyBmp(40 + i, 30));
    arguments.push_back(sources.back());
  }
  ToolOptions options;
  options.stderrOnTerminal = c.terminal;
  const ToolRun run = RunThumbsTool(arguments, options);
  EXPECT_EQ(run.status, 0) << run.err;
  // Checked in every case: progress must never reach standard output, and the paths keep the order
  // of the arguments with two jobs as well.
  EXPECT_EQ(run.out, PathsOf(sources));
  if (c.shown) {
    const std::string total = "/" + std::to_string(c.files) + " files, 0 failed, ";
    // The first drawing, before a file is done: with four files it reads "0/4 files, 0 failed, --
    // pictures/s, -- left". Dashes stand where no rate is known yet, and the closing escape
    // sequence erases what is left of a longer line.
    EXPECT_NE(run.err.find("\r0" + total + "-- pictures/s, -- left\x1b[K"), std::string::npos) << run.err;
    // Erased at the end, the run's summary in its place: nothing of it stays on the screen.
    const std::string summary =
        "\r\x1b\\[Kvelmora-thumbs: " + std::to_string(c.files) +
        " files, 0 failed, 0 skipped, [0-9]+:[0-9]{2}\r?\n$";  // a terminal ends lines with CR LF
    EXPECT_TRUE(std::regex_search(run.err, std::regex(summary))) << run.err;
  } else {
    // Without progress there is no summary either, so a successful run leaves standard error
    // empty.
    EXPECT_EQ(run.err, "");
  }
}

// The last three cases each change one condition of the first: no terminal, the quiet option, or a
// single file. A failure thus points to the condition that broke.
INSTANTIATE_TEST_SUITE_P(Runs, Progress,
                         ::testing::Values(ProgressCase{"Terminal", {}, 4, true, true},
                                           ProgressCase{"TerminalTwoJobs", {"-j2"}, 6, true, true},
                                           ProgressCase{"Pipe", {}, 4, false, false},
                                           ProgressCase{"Quiet", {"-q"}, 4, true, false},
                                           ProgressCase{"OneFile", {}, 1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An interactive --metrics run ends with the verdict in words, by group, after the summary.
TEST(ProgressSummary, AMetricsRunEndsWithTheVerdictByGroup) {
  test::TempDir dir;
  const std::string large = dir.File("large.bmp"), small = dir.File("small.bmp"), flat = dir.File("flat.bmp");
  test::WriteBytes(large, BusyBmp(300, 200));
  test::WriteBytes(small, BusyBmp(40, 30));
  // At 120 px this one and the 300 x 200 picture shrink, while the 40 x 30 one grows. Being flat,
  // it scores the same with both methods and supplies the "1 equal" among the two reductions.
  test::WriteBytes(flat, test::BmpBuilder(500, 400, 24).Pixels([](int, int) { return 0x336699u; }).Build());
  ToolOptions options;
  options.stderrOnTerminal = true;
  const ToolRun run = RunThumbsTool({"--metrics", "--size", "120", large, small, flat}, options);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::regex verdict(
      "velmora-thumbs: 3 files, 0 failed, 0 skipped, [0-9]+:[0-9]{2}\r?\n"
      "(\r\x1b\\[K)?velmora-thumbs: Reductions \\(2 pictures\\): [^;]*1 equal; enlargement: [A-Za-z]+ is "
      "closer, by "
      "[0-9.]+ SSIM[^\r\n]*\\.\r?\n$");
  // The verdict has to come directly after the summary line, with at most one more clearing of the
  // line between them.
  EXPECT_TRUE(std::regex_search(run.err, verdict)) << run.err;
  // Not on a pipe.
  EXPECT_EQ(RunThumbsTool({"--metrics", "--size", "120", large, small}).err, "");
}

// A failure line clears the progress line first, so that it starts at the left margin.
TEST(ProgressAndFailures, AFailureLineStartsOnAClearedLine) {
  test::TempDir dir;
  const std::string good = dir.File("good.bmp"), bad = dir.File("bad.gif");
  test::WriteBytes(good, BusyBmp(30, 20));
  // Three bytes cannot make a whole GIF, so this file is sure to fail.
  test::WriteBytes(bad, {'G', 'I', 'F'});
  ToolOptions options;
  options.stderrOnTerminal = true;
  // Two files are needed here, because a single one shows no progress line that would have to be
  // cleared.
  const ToolRun run = RunThumbsTool({good, bad}, options);
  EXPECT_EQ(run.status, 1);
  // The carriage return and the erase sequence must stand right before the message; otherwise the
  // rest of the progress text would remain beside it.
  EXPECT_NE(run.err.find("\r\x1b[Kvelmora-thumbs: " + bad + ": "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace velmora
