// What a hostile file can cost: every case runs the two thumbnail routines, as the window
// and the tool do, in a child process under an address-space cap and an alarm, so that a
// reader that would take gigabytes or minutes fails its case instead of the machine.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/gif/gif_image.h"
#include "graphics/jpeg/jpeg_image.h"
#include "graphics/jpeg/jpeg_reader.h"
#include "graphics/png/png_image.h"
#include "jpeg_test_util.h"  // before jerror.h: it brings jpeglib.h

#include <jerror.h>

#include "support/bmp_builder.h"
#include "support/gif_builder.h"
#include "support/png_builder.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora::graphics {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::jpeg::ClaimingArithmeticJpeg;
using test::jpeg::Space;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// --- Running a case in a child process -----------------------------------------------------

struct ChildOutcome {
  bool exited = false;               // ended by returning, not by a signal
  int signal = 0;                    // what ended it otherwise: SIGALRM when it ran out of time
  std::string message;               // what the work returned: a failure's text, or "" on success
  std::uint64_t extraPeakBytes = 0;  // the peak resident memory above what the child began with
};

std::uint64_t StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::strlen(field)));
  }
  return 0;
}

void WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Runs work in a child that may map at most addressSpace bytes and live `seconds` seconds.
// The peak is counted from the child's start: the parent's own peak is cleared first.
ChildOutcome RunInChild(std::uint64_t addressSpace, unsigned seconds, const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    const rlimit cap{addressSpace, addressSpace};
    ::setrlimit(RLIMIT_AS, &cap);
    ::alarm(seconds);
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the peak to what is resident now
    const std::uint64_t startKiB = StatusKiB("VmRSS:");
    std::string message;
    try {
      message = work();
    } catch (const std::exception& e) {
      message = e.what();
    }
    const std::uint64_t peakKiB = StatusKiB("VmHWM:");
    WriteAll(fds[1], std::to_string(peakKiB > startKiB ? (peakKiB - startKiB) * 1024 : 0) + "\n" + message);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ChildOutcome outcome;
  outcome.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (const std::size_t newline = report.find('\n'); newline != std::string::npos) {
    outcome.extraPeakBytes = std::stoull(report.substr(0, newline));
    outcome.message = report.substr(newline + 1);
  }
  return outcome;
}

// Both routines in the window's order; the first failure ends the file, as in the tool.
std::string MakeBothThumbnailsAlone(const std::string& path) {
  using Routine = std::string (*)(const std::string&, int);
  for (Routine routine : {Routine{&thumbnail::MakeThumbScaleImage}, Routine{&thumbnail::MakeThumbStretchDraw}}) {
    if (routine(path, 200).empty()) return "no thumbnail written";
  }
  return "";
}

// The engine streams the picture through both at once: a hostile file must cost no more that
// way.
std::string MakeBothThumbnailsAtOnce(const std::string& path) {
  const thumbnail::ThumbnailPair pair = thumbnail::MakeBothThumbnails(path, 200);
  for (const thumbnail::ThumbnailResult* result : {&pair.smooth, &pair.stretched}) {
    if (!result->failure) continue;
    if (result->failure->kind == thumbnail::ThumbnailFailure::Kind::Unreadable) {
      throw graphics::PictureError(result->failure->message);
    }
    return "no thumbnail written";
  }
  return "";
}

// Alone and through the engine; a difference between the two is a failure of its own.
std::string MakeBothThumbnails(const std::string& path) {
  std::string alone, shared;
  try {
    alone = MakeBothThumbnailsAlone(path);
  } catch (const std::exception& e) {
    alone = e.what();
  }
  try {
    shared = MakeBothThumbnailsAtOnce(path);
  } catch (const std::exception& e) {
    shared = e.what();
  }
  if (alone != shared) return "alone: " + alone + " / at once: " + shared;
  if (!alone.empty()) throw graphics::PictureError(alone);
  return alone;
}

// What a case expects the routines to end with, given the file's path and bytes; "" for
// thumbnails written.
using Expected = std::function<std::string(const std::string& path, const Bytes& file)>;

Expected Always(std::string text) {
  return [text](const std::string&, const Bytes&) { return text; };
}

Expected TooShort(int width, int height) { return Always(msg::Format(msg::kJpegTooShort, width, height)); }

// The scan at which a picture whose every scan carries all of its blocks (a grey one) runs
// out of the work its file allows: the bytes after the header (the first scan's header
// included) decide the allowance.
Expected TooMuchWork(int width, int height) {
  return [width, height](const std::string&, const Bytes& file) {
    const std::size_t sos = test::jpeg::FindMarker(file, 0xDA);
    const std::size_t scanBytes = file.size() - (sos + ((std::size_t{file[sos]} << 8) | file[sos + 1]));
    const std::uint64_t blocks = std::uint64_t((width + 7) / 8) * std::uint64_t((height + 7) / 8);
    const std::uint64_t scan = ReadLimits{}.jpegBlockScans.For(scanBytes) / blocks + 1;
    return msg::Format(msg::kJpegTooMuchWork, static_cast<int>(scan), width, height);
  };
}

Expected TooLarge(int width, int height) {
  return Always(
      msg::Format(msg::kPictureTooLarge, width, height, static_cast<unsigned long long>(kDefaultPixelBudget)));
}

// --- Hostile files: bounded time and memory -------------------------------------------------

struct HostileCase {
  const char* name;
  const char* fileName;
  std::function<Bytes()> bytes;
  Expected expected;
  std::uint64_t addressSpace = kGiB;
};

class ReaderResourceLimits : public ::testing::TestWithParam<HostileCase> {};

// One gibibyte (or the case's own cap) and ten seconds: each case takes well under a second
// and a few hundred megabytes, where these files once took up to a minute and three gigabytes.
TEST_P(ReaderResourceLimits, FinishesWithinTheCapsWithTheExpectedOutcome) {
  const HostileCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File(c.fileName);
  const Bytes bytes = c.bytes();
  test::WriteBytes(path, bytes);
  const ChildOutcome outcome = RunInChild(c.addressSpace, 10, [&] { return MakeBothThumbnails(path); });
  ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal << (outcome.signal == SIGALRM ? " (time)" : "");
  EXPECT_EQ(outcome.message, c.expected(path, bytes));
}

// A grey progressive picture of 8192 x 8192 (a million blocks, the coefficients any file
// may keep) whose first AC scan repeats: the work allowance of a file this small runs out
// in its third scan, before that scan is decoded.
Bytes RepeatedScanWithinTheCoefficients() {
  test::jpeg::Recipe r;
  r.width = r.height = 16;
  r.space = Space::Grey;
  r.hSamp = r.vSamp = 1;
  r.progressive = true;
  r.arithmetic = true;
  r.flat = 128;
  return test::jpeg::WithSize(test::jpeg::WithRepeatedScan(test::jpeg::EncodeJpeg(r), 0, 60), 8192, 8192);
}

// A Huffman-coded progressive picture with a bit per block to spare, whose AC scan (an end
// of band for a whole run of blocks, a few bytes) repeats up to the scan limit: the work
// allowance runs out long before.
Bytes HuffmanScansRepeatedUpToTheLimit() {
  test::jpeg::Recipe r;
  r.width = r.height = 2048;
  r.space = Space::Grey;
  r.hSamp = r.vSamp = 1;
  r.progressive = true;
  r.flat = 128;
  return test::jpeg::WithRepeatedScan(test::jpeg::EncodeJpeg(r), 0, kMaxJpegScans);
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, ReaderResourceLimits,
    ::testing::Values(
        HostileCase{"ArithmeticProgressiveCmykClaiming16384Square", "x.jpg",
                    [] { return ClaimingArithmeticJpeg(Space::Cmyk, 16384, 16384); }, TooShort(16384, 16384)},
        HostileCase{"ArithmeticProgressiveYccClaiming16384Square", "x.jpg",
                    [] { return ClaimingArithmeticJpeg(Space::YCbCr, 16384, 16384); }, TooShort(16384, 16384)},
        HostileCase{"RepeatedScanOver16384Square", "x.jpg",
                    [] {
                      return test::jpeg::WithSize(
                          test::jpeg::WithRepeatedScan(ClaimingArithmeticJpeg(Space::YCbCr, 16, 16), 0, 490), 16384,
                          16384);
                    },
                    TooShort(16384, 16384)},
        HostileCase{"RepeatedScanWithinTheCoefficients", "x.jpg", RepeatedScanWithinTheCoefficients,
                    TooMuchWork(8192, 8192)},
        HostileCase{"HuffmanScansRepeatedUpToTheLimit", "x.jpg", HuffmanScansRepeatedUpToTheLimit,
                    TooMuchWork(2048, 2048)},
        HostileCase{"HuffmanHeaderClaiming16384Square", "x.jpg",
                    [] { return test::jpeg::WithSize(test::jpeg::EncodeJpeg(test::jpeg::Recipe{}), 16384, 16384); },
                    TooShort(16384, 16384)}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    PngBmpGif, ReaderResourceLimits,
    ::testing::Values(
        // The header is within the budget; 100 bytes of image data cannot fill it, which is
        // known before the picture is allocated.
        HostileCase{"PngClaiming16384SquareWithLittleData", "x.png",
                    [] {
                      return test::PngBuilder()
                          .Chunk("IHDR", test::IhdrData(16384, 16384, 8, 6))
                          .Idat(test::Deflate(Bytes(100, 0), 9))
                          .Iend()
                          .Bytes();
                    },
                    Always(msg::kPngMissingParts)},
        // Run-length codes fill 16384 x 16384 from a few bytes (256 MiB at 8 bits), which do not
        // fit under a cap of a quarter gibibyte, and the failure says so in words. (Under the
        // gibibyte they fit: the thumbnails are made from the 8-bit rows, with no 24-bit copy.)
        HostileCase{"BmpRunLengthAtTheBudgetOutOfMemory", "x.bmp",
                    [] {
                      return test::BmpBuilder(1, 1, 8).Rle({0, 1}).RawWidth(16384).RawHeight(16384).Build();
                    },
                    [](const std::string& path, const Bytes&) { return msg::Format(msg::kOutOfMemory, path.c_str()); },
                    kGiB / 4},
        // A logical screen at the budget with a one-pixel frame: 35 bytes that convert to 768 MiB,
        // within the cap; the background is copied row by row (a fuzz run once timed out
        // filling it pixel by pixel).
        HostileCase{"GifScreenAtTheBudgetWithOneSmallFrame", "x.gif",
                    [] {
                      test::GifFrameSpec frame;
                      frame.width = frame.height = 1;
                      frame.indices = {1};
                      return test::GifBuilder(16384, 16384)
                          .GlobalColorTable(test::DistinctColors(2))
                          .Image(frame)
                          .Trailer()
                          .Bytes();
                    },
                    Always("")},
        // A logical screen above the budget is refused only when converted; its frame alone is kept.
        HostileCase{"GifScreenAboveTheBudget", "x.gif",
                    [] {
                      test::GifFrameSpec frame;
                      frame.width = frame.height = 1;
                      frame.indices = {1};
                      return test::GifBuilder(65535, 65535)
                          .GlobalColorTable(test::DistinctColors(2))
                          .Image(frame)
                          .Trailer()
                          .Bytes();
                    },
                    TooLarge(65535, 65535)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Files that are not regular files, and files too large to read -------------------------

struct InputCase {
  const char* name;
  const char* fileName;
  // Puts the file at path in place.
  std::function<void(const std::string& path)> make;
  Expected expected;
};

class NonRegularInputs : public ::testing::TestWithParam<InputCase> {};

// A quarter of a gibibyte of address space: nothing the size of the file is ever allocated.
TEST_P(NonRegularInputs, AreRefusedAtOnceWithoutReadingTheFile) {
  const InputCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File(c.fileName);
  c.make(path);
  const ChildOutcome outcome = RunInChild(kGiB / 4, 10, [&] { return MakeBothThumbnails(path); });
  ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal << (outcome.signal == SIGALRM ? " (time)" : "");
  EXPECT_EQ(outcome.message, c.expected(path, {}));
}

void MakeFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

void LinkDevZero(const std::string& path) {
  if (::symlink("/dev/zero", path.c_str()) != 0) throw std::runtime_error("symlink failed");
}

// A sparse file: the given start, then holes up to size bytes.
std::function<void(const std::string&)> Sparse(Bytes start, std::uint64_t size) {
  return [start, size](const std::string& path) {
    test::WriteBytes(path, start);
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) throw std::runtime_error("ftruncate failed");
    ::close(fd);
  };
}

Expected NotRegular() {
  return [](const std::string& path, const Bytes&) { return msg::Format(msg::kNotRegularFile, path.c_str()); };
}

// Just under the largest file read: the start alone decides.
constexpr std::uint64_t kOneGiB = kGiB;

Bytes PngStart(std::uint32_t width, std::uint32_t height) {
  return test::PngBuilder().Chunk("IHDR", test::IhdrData(width, height, 8, 2)).Bytes();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, NonRegularInputs,
    ::testing::Values(
        // Opening a FIFO for reading used to wait for a writer that never comes.
        InputCase{"FifoNamedBmp", "x.bmp", MakeFifo, NotRegular()},
        InputCase{"FifoNamedPng", "x.png", MakeFifo, NotRegular()},
        InputCase{"FifoNamedGif", "x.gif", MakeFifo, NotRegular()},
        InputCase{"FifoNamedJpg", "x.jpg", MakeFifo, NotRegular()},
        // /dev/zero never ends: it used to be read until memory ran out.
        InputCase{"DevZeroNamedPng", "x.png", LinkDevZero, NotRegular()},
        InputCase{"DevZeroNamedGif", "x.gif", LinkDevZero, NotRegular()},
        InputCase{"DevZeroNamedJpg", "x.jpg", LinkDevZero, NotRegular()},
        InputCase{"DevZeroNamedBmp", "x.bmp", LinkDevZero, NotRegular()},
        // Above the largest file read: refused before a byte is read.
        InputCase{"SparseFileOf3GiBNamedPng", "x.png", Sparse(PngStart(100, 100), 3 * kGiB),
                  [](const std::string& path, const Bytes&) {
                    return msg::Format(msg::kFileTooLarge, path.c_str(), 3ull * kGiB,
                                       static_cast<unsigned long long>(FileBytesFor(kDefaultPixelBudget)));
                  }},
        // Within the largest file read: the first bytes are checked before the rest is read.
        InputCase{"SparseZerosOf1GiBNamedPng", "x.png", Sparse({}, kOneGiB), Always(msg::kPngInvalidHeader)},
        InputCase{"SparseZerosOf1GiBNamedGif", "x.gif", Sparse({}, kOneGiB), Always(msg::kGifBadSignature)},
        InputCase{"SparseZerosOf1GiBNamedJpg", "x.jpg", Sparse({}, kOneGiB),
                  Always(msg::Format(msg::kJpegError, int{JERR_NO_SOI}))},
        InputCase{"SparseZerosOf1GiBNamedBmp", "x.bmp", Sparse({}, kOneGiB), Always(msg::kBitmapInvalid)},
        InputCase{"SparsePngWhoseHeaderIsAboveTheBudget", "x.png", Sparse(PngStart(65535, 65535), kOneGiB),
                  TooLarge(65535, 65535)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Peak memory: one picture's worth --------------------------------------------------------

struct PeakCase {
  const char* name;
  std::function<Bytes(bool interlaced)> bytes;
  std::uint64_t pictureBytes;  // the decoded picture
};

class PicturePeakMemory : public ::testing::TestWithParam<PeakCase> {};

// An 8 KB PNG that decodes to 8192 x 8192. Interlaced, it is loaded whole: the smooth thumbnail
// is made from the loaded picture's rows and no second picture is made beside it. Not
// interlaced, it is decoded row by row and never held.
TEST_P(PicturePeakMemory, MakingTheThumbnailOfALoadedPictureCostsOnePicture) {
  const PeakCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File("x.png");
  for (const bool interlaced : {true, false}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
    test::WriteBytes(path, c.bytes(interlaced));
    const ChildOutcome outcome =
        RunInChild(4 * kGiB, 20, [&] { return thumbnail::MakeThumbScaleImage(path, 200).empty() ? "failed" : ""; });
    ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.message, "");
    if (interlaced) {
      // The picture itself is counted, so the bound below is measured against something real.
      EXPECT_GT(outcome.extraPeakBytes, c.pictureBytes * 9 / 10);
      EXPECT_LT(outcome.extraPeakBytes, c.pictureBytes * 3 / 2) << outcome.extraPeakBytes / kMiB << " MiB at peak";
    } else {
      EXPECT_LT(outcome.extraPeakBytes, c.pictureBytes / 10) << outcome.extraPeakBytes / kMiB << " MiB at peak";
    }
  }
}

const Bytes kBlackAndWhite = {0, 0, 0, 255, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Png, PicturePeakMemory,
    ::testing::Values(
        // Partial transparency: 32-bit pixels, drawn over black a row at a time.
        PeakCase{"PartialTransparency",
                 [](bool interlaced) {
                   return test::ZeroRowsPng(8192, 8192, 1, 3, kBlackAndWhite, {128, 64}, interlaced);
                 },
                 8192ull * 8192 * 4},
        // Opaque: 24-bit pixels.
        PeakCase{"Opaque",
                 [](bool interlaced) { return test::ZeroRowsPng(8192, 8192, 1, 3, kBlackAndWhite, {}, interlaced); },
                 8192ull * 8192 * 3}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The file size limit and the checks of a file's start -----------------------------------

struct FileLimitCase {
  const char* name;
  const char* fileName;
  std::function<Bytes()> bytes;
  std::function<std::unique_ptr<TGraphic>()> picture;
};

class FileSizeLimit : public ::testing::TestWithParam<FileLimitCase> {};

// Every reader refuses a file one byte above its limits' largest file, and reads one at it.
TEST_P(FileSizeLimit, AFileAboveTheLimitIsRefusedAndOneAtItIsRead) {
  const FileLimitCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File(c.fileName);
  const Bytes bytes = c.bytes();
  test::WriteBytes(path, bytes);
  const auto below = c.picture();
  below->SetReadLimits(ReadLimits{.maxFileBytes = bytes.size() - 1});
  try {
    below->LoadFromFile(path);
    ADD_FAILURE() << "loaded";
  } catch (const PictureError& e) {
    EXPECT_EQ(std::string(e.what()),
              msg::Format(msg::kFileTooLarge, path.c_str(), static_cast<unsigned long long>(bytes.size()),
                          static_cast<unsigned long long>(bytes.size() - 1)));
  }
  const auto at = c.picture();
  at->SetReadLimits(ReadLimits{.maxFileBytes = bytes.size()});
  at->LoadFromFile(path);
  EXPECT_EQ(at->Width(), 64);
}

// Large enough that the reader sees its start apart from the rest; the header as given.
Bytes LargePng(std::uint32_t width = 64, std::uint32_t height = 64) {
  return test::PngBuilder()
      .Chunk("IHDR", test::IhdrData(width, height, 8, 2))
      .Idat(test::EncodeImageData(test::PatternPixels(64, 64, 2, 8, 3), false, 0))
      .Iend()
      .Bytes();
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, FileSizeLimit,
    ::testing::Values(
        FileLimitCase{"Png", "x.png", [] { return LargePng(); }, [] { return std::make_unique<TPngImage>(); }},
        FileLimitCase{"Jpeg", "x.jpg", [] { return test::jpeg::EncodeJpeg(test::jpeg::Recipe{}); },
                      [] { return std::make_unique<TJPEGImage>(); }},
        FileLimitCase{"Bmp", "x.bmp", [] { return test::BmpBuilder(64, 8, 24).Build(); },
                      [] { return std::make_unique<TBitmap>(); }},
        FileLimitCase{
            "Gif", "x.gif",
            [] {
              test::GifFrameSpec frame;
              frame.width = 64;
              frame.height = 2;
              frame.indices.assign(128, 1);
              return test::GifBuilder(64, 2).GlobalColorTable(test::DistinctColors(2)).Image(frame).Trailer().Bytes();
            },
            [] { return std::make_unique<TGIFImage>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A fault in a long file's start is found there, before the rest is read, and reported as
// the whole file's reading reports it.
struct StartCase {
  const char* name;
  std::function<Bytes()> bytes;  // longer than the start that the reader sees first
};

class FileStartChecks : public ::testing::TestWithParam<StartCase> {};

TEST_P(FileStartChecks, GiveTheMessageOfTheWholeFile) {
  const Bytes bytes = GetParam().bytes();
  ASSERT_GT(bytes.size(), 4096u);
  test::TempDir dir;
  const std::string path = dir.File("x.png");
  test::WriteBytes(path, bytes);
  std::string fromBytes, fromFile;
  try {
    TPngImage().LoadFromBytes(bytes);
  } catch (const PictureError& e) {
    fromBytes = e.what();
  }
  try {
    TPngImage().LoadFromFile(path);
  } catch (const PictureError& e) {
    fromFile = e.what();
  }
  EXPECT_FALSE(fromBytes.empty());
  EXPECT_EQ(fromFile, fromBytes);
}

Bytes WithByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Png, FileStartChecks,
                         ::testing::Values(StartCase{"BadSignature", [] { return WithByte(LargePng(), 1, 'Q'); }},
                                           StartCase{"IhdrNotFirst", [] { return WithByte(LargePng(), 12, 'i'); }},
                                           StartCase{"IhdrCrc", [] { return WithByte(LargePng(), 29, 0); }},
                                           StartCase{"IhdrLengthPastTheFile",
                                                     [] { return WithByte(LargePng(), 8, 0x7F); }},
                                           StartCase{"WidthAbove65535", [] { return LargePng(70000, 64); }},
                                           StartCase{"AboveThePixelBudget", [] { return LargePng(65535, 65535); }},
                                           StartCase{"DamageAfterTheStart",
                                                     [] {
                                                       Bytes b = LargePng();
                                                       b.resize(b.size() - 20);
                                                       return b;
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::graphics
