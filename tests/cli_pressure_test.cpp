// velmora-thumbs under pressure and interruption: memory and process limits, signals and a
// closed pipe. Each run is a child process under its limits and an alarm.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/file_maker.h"
#include "cli_fixtures.h"
#include "jpeg_test_util.h"
#include "support/gif_builder.h"
#include "support/png_builder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::RunThumbsTool;
using test::ToolOptions;
using test::ToolRun;
using test::cli::BusyBmp;
using test::cli::PathsOf;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// The temporary files a save leaves when it is cut short.
std::vector<std::string> Debris(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".velmora-")) found.push_back(name);
  }
  return found;
}

// Every thumbnail in the folder is a whole PNG file: its last chunk is IEND.
std::vector<std::string> CutThumbnails(const std::string& folder) {
  static constexpr std::array<std::uint8_t, 12> kIend{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::vector<std::string> cut;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("thumb")) continue;
    const std::vector<std::uint8_t> bytes = test::ReadBytes(entry.path().string());
    if (bytes.size() < kIend.size() || !std::equal(kIend.begin(), kIend.end(), bytes.end() - kIend.size())) {
      cut.push_back(name);
    }
  }
  return cut;
}

// A folder of count small bitmaps, p000.bmp and on.
std::vector<std::string> Pictures(const std::string& folder, int count, int width = 120, int height = 90) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%03d.bmp", i);
    paths.push_back(folder + "/" + name);
    test::WriteBytes(paths.back(), BusyBmp(width, height, static_cast<std::uint32_t>(i)));
  }
  return paths;
}

// Each file either printed its two paths or has one failure line naming it.
void ExpectEveryFileHasItsLine(const ToolRun& run, const std::vector<std::string>& sources) {
  for (const std::string& source : sources) {
    const bool made = run.out.find(PathsOf(source)) != std::string::npos;
    const bool failed = run.err.find("velmora-thumbs: " + source + ": ") != std::string::npos;
    EXPECT_NE(made, failed) << source;
  }
}

// --- Memory and processes ----------------------------------------------------------------

TEST(UnderAnAddressSpaceLimit, ManyJobsGiveEveryFileItsLineTheOutputOfOneJobAndNoDebris) {
  test::TempDir dir;
  const std::vector<std::string> sources = Pictures(dir.Path().string(), 120);
  ToolOptions limited;
  limited.addressSpaceBytes = 500 * kMiB;
  const ToolRun many = RunThumbsTool({"-j", "64", dir.Path().string()}, limited);
  EXPECT_EQ(many.signal, 0);
  EXPECT_EQ(many.status, many.err.empty() ? 0 : 1) << many.err;
  ExpectEveryFileHasItsLine(many, sources);
  EXPECT_TRUE(Debris(dir.Path().string()).empty());
  const ToolRun one = RunThumbsTool({"-j", "1", dir.Path().string()}, limited);
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(many.err, one.err);
}

// Two pictures that each take most of the address space left: made one after the other
// whatever --jobs says, since the budget knows the limit.
TEST(UnderAnAddressSpaceLimit, TwoLargePicturesAreMadeOneAfterTheOtherAsWithOneJob) {
  test::TempDir dir;
  // 8192 x 8192 from a few bytes: the frame's data ends at once, the rest is drawn empty.
  const std::vector<std::uint8_t> gif =
      test::GifBuilder(8192, 8192)
          .GlobalColorTable({{0, 0, 0}, {255, 255, 255}})
          .Image(test::GifFrameSpec{0, 0, 8192, 8192, {}, false, {}, 2, {}, std::vector<std::uint8_t>{0x4C, 0x01}})
          .Trailer()
          .Bytes();
  const std::string a = dir.File("a.gif"), b = dir.File("b.gif");
  test::WriteBytes(a, gif);
  test::WriteBytes(b, gif);
  ToolOptions limited;
  limited.addressSpaceBytes = 500 * kMiB;
  const ToolRun two = RunThumbsTool({"-j", "2", a, b}, limited);
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.out, PathsOf({a, b}));
  const ToolRun one = RunThumbsTool({"-j", "1", a, b}, limited);
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(two.out, one.out);
}

TEST(UnderAProcessLimit, NoThreadStartsAndTheFilesAreMadeAsWithOneJob) {
  test::TempDir dir;
  fs::permissions(dir.Path(), fs::perms::all);  // the user nobody writes the thumbnails
  if (const auto why = test::OtherUserCannotReach(dir.Path())) GTEST_SKIP() << *why;
  const std::vector<std::string> sources = Pictures(dir.Path().string(), 6);
  ToolOptions limited;
  limited.dropRoot = true;
  limited.processLimit = 1;  // this process alone: no thread can start
  const ToolRun run = RunThumbsTool({"-j", "4", dir.Path().string()}, limited);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, PathsOf(sources));
}

// --- Signals and a closed pipe -----------------------------------------------------------

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, EndsTheRunByThatSignalLeavingNoTemporaryFileAndNoCutThumbnail) {
  // A few rounds: the signal comes while some save is under way most of the time.
  for (int round = 0; round < 3; ++round) {
    test::TempDir dir;
    Pictures(dir.Path().string(), 60);
    ToolOptions interrupted;
    interrupted.signalAfterFirstLine = GetParam();
    const ToolRun run = RunThumbsTool({"-j", "2", dir.Path().string()}, interrupted);
    EXPECT_EQ(run.signal, GetParam()) << "round " << round << ": status " << run.status << " " << run.err;
    EXPECT_EQ(Debris(dir.Path().string()), std::vector<std::string>{}) << "round " << round;
    EXPECT_EQ(CutThumbnails(dir.Path().string()), std::vector<std::string>{}) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(ClosedPipe, EndsTheRunWithStatusOneAndAMessage) {
  test::TempDir dir;
  const std::vector<std::string> sources = Pictures(dir.Path().string(), 40);
  ToolOptions headOne;
  headOne.closeStdoutAfterFirstLine = true;
  const ToolRun run = RunThumbsTool({"-j", "2", dir.Path().string()}, headOne);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velmora-thumbs: cannot write to standard output: Broken pipe\n");
  EXPECT_TRUE(run.out.starts_with(PathsOf(sources[0]).substr(0, PathsOf(sources[0]).find('\n') + 1)));
  EXPECT_TRUE(Debris(dir.Path().string()).empty());
}

// --- What each file reserves --------------------------------------------------------------

std::uint64_t VirtualBytesNow() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// An RGBA PNG stored interlaced whose every row is filter 0 and zero samples.
std::vector<std::uint8_t> InterlacedZeroPng(std::uint32_t width, std::uint32_t height) {
  static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::size_t raw = 0;
  for (const auto& p : kPasses) {
    const std::size_t w = width > std::uint32_t(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const std::size_t h = height > std::uint32_t(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
    if (w > 0 && h > 0) raw += (1 + 4 * w) * h;
  }
  return test::PngBuilder()
      .Chunk("IHDR", test::IhdrData(width, height, 8, 6, 1))
      .Idat(test::Deflate(std::vector<std::uint8_t>(raw, 0), 1))
      .Iend()
      .Bytes();
}

// A 1 x 1 screen with one interlaced frame of side x side: a few bytes.
std::vector<std::uint8_t> LargeFrameOnATinyScreen(int side) {
  return test::GifBuilder(1, 1)
      .GlobalColorTable({{0, 0, 0}, {255, 255, 255}})
      .Image(test::GifFrameSpec{0, 0, side, side, {}, true, {}, 2, {}, std::vector<std::uint8_t>{0x4C, 0x01}})
      .Trailer()
      .Bytes();
}

// 200,000 frames of one pixel on a screen of one: their fixed cost, not their pixels, is
// what the reader holds. Each frame's data: a clear code, index 0 and the end code, three
// bits each at a minimum code size of 2.
std::vector<std::uint8_t> ManyOnePixelFrames() {
  std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  constexpr std::uint8_t kFrame[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
  for (int i = 0; i < 200'000; ++i) gif.insert(gif.end(), std::begin(kFrame), std::end(kFrame));
  gif.push_back(0x3B);
  return gif;
}

std::vector<std::uint8_t> ProgressiveFullColourJpeg(int side) {
  test::jpeg::Recipe recipe;
  recipe.width = recipe.height = side;
  recipe.hSamp = recipe.vSamp = 1;
  recipe.progressive = true;
  recipe.flat = 128;
  return test::jpeg::EncodeJpeg(recipe);
}

struct ReservationCase {
  const char* name;
  const char* file;
  std::vector<std::uint8_t> (*bytes)();
  bool metrics;
  std::vector<int> otherSizes = {};  // --sizes: figures at these sizes too
};

class Reservation : public ::testing::TestWithParam<ReservationCase> {};

// The file is made in a child process whose address space is what it had plus the file's
// reservation and a little for the run's own small allocations: making it must succeed.
TEST_P(Reservation, CoversWhatMakingTheFileAllocates) {
  const ReservationCase& c = GetParam();
  test::TempDir dir;
  const std::string source = dir.File(c.file);
  test::WriteBytes(source, c.bytes());
  const cli::FileMaker maker(cli::MakerSettings{200, false, c.metrics, c.otherSizes});
  const cli::FileTask task{source, std::nullopt, {}, {}};
  const cli::FileMaker::Prepared prepared = maker.Prepare(task);
  constexpr std::uint64_t kSlack = 24 * kMiB;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::uint64_t limit = VirtualBytesNow() + prepared.reserveBytes + kSlack;
    const rlimit cap{limit, limit};
    ::alarm(120);
    if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(3);
    const cli::FileResult result = maker.Make(task, prepared);
    ::_exit(result.Failed() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "reserved " << prepared.reserveBytes / kMiB << " MiB";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Reservation,
    ::testing::Values(
        ReservationCase{"InterlacedPngWithAlpha", "a.png", [] { return InterlacedZeroPng(4096, 4096); }, false},
        ReservationCase{"InterlacedPngWithAlphaAndFigures", "a.png", [] { return InterlacedZeroPng(4096, 4096); },
                        true},
        ReservationCase{"GifFrameLargerThanItsScreen", "a.gif", [] { return LargeFrameOnATinyScreen(8192); }, false},
        ReservationCase{"GifOfManyTinyFrames", "a.gif", ManyOnePixelFrames, false},
        ReservationCase{"GifOfManyTinyFramesWithFigures", "a.gif", ManyOnePixelFrames, true},
        ReservationCase{"ProgressiveJpegWithFullColour", "a.jpg", [] { return ProgressiveFullColourJpeg(4096); },
                        false},
        ReservationCase{"ProgressiveJpegWithFigures", "a.jpg", [] { return ProgressiveFullColourJpeg(4096); }, true},
        ReservationCase{"BitmapWithFigures", "a.bmp", [] { return BusyBmp(3000, 2000); }, true},
        ReservationCase{"BitmapWithOtherSizes", "a.bmp", [] { return BusyBmp(3000, 2000); }, true, {120, 60}},
        ReservationCase{
            "ProgressiveJpegWithOtherSizes", "a.jpg", [] { return ProgressiveFullColourJpeg(4096); }, true, {120}},
        ReservationCase{
            "InterlacedPngWithOtherSizes", "a.png", [] { return InterlacedZeroPng(4096, 4096); }, true, {150}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
