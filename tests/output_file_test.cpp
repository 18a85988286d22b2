// The save path of both thumbnail routines: what stands at the thumbnail's name beforehand
// (nothing, a file, a read-only file, a folder, a FIFO, symbolic links), names at the file
// system's length limit, the umask, and saves cut short by the file-size limit or a full
// disk. Each case runs in a child process, which may change its umask, limits, mounts and
// privileges without touching the test process, and which an alarm ends should a save hang.
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/core/messages.h"
#include "graphics/core/output_file.h"
#include "graphics/core/replacing_file.h"
#include "support/reference_thumbs.h"
#include "support/test_support.h"
#include "thumbnail/thumbnail.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
namespace msg = graphics::msg;

enum class Routine { Smooth, Stretched };
// What stands at the thumbnail's name before the save. Link targets live in another folder.
enum class Before {
  Nothing,
  WritableFile,
  ReadOnlyFile,
  Folder,
  Fifo,
  LinkToWritableFile,
  LinkToReadOnlyFile,
  DanglingLink
};
// What stands in the save's way besides.
enum class Limit { None, FolderNotWritable, FileSize, DiskFull };
// What stands at the thumbnail's name afterwards.
enum class After { Png, Previous, Folder, Fifo, Missing };

struct SaveCase {
  const char* name;
  Routine routine;
  Before before;
  Limit limit;
  After after;
  std::string reason;    // the system's reason for the failure; empty: the save succeeds
  mode_t afterMode = 0;  // permission bits of the new file; 0: not checked
  mode_t umask = 022;
  int sourceNameBytes = 0;      // length of the source's file name with ".bmp"; 0: "photo.bmp"
  bool inWorkerThread = false;  // saved from a second thread, as the window does
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

constexpr mode_t kWritableMode = 0640;
constexpr int kFileSizeLimitBytes = 1024;
// One page for the previous file, one for the start of the new one: a thumbnail of the
// random source below needs more.
constexpr char kTinyTmpfs[] = "size=8k";
constexpr unsigned kAlarmSeconds = 10;
const std::vector<std::uint8_t> kPrevious = {'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'};

std::string SourceName(const SaveCase& c) {
  if (c.sourceNameBytes == 0) return "photo.bmp";
  return std::string(static_cast<std::size_t>(c.sourceNameBytes) - 4, 'n') + ".bmp";
}

std::string ThumbnailName(const SaveCase& c) {
  const std::string source = SourceName(c);
  return (c.routine == Routine::Smooth ? "thumb_" : "thumb1_") + source.substr(0, source.size() - 4) + ".png";
}

// What the child saw: the routine's answer and what stands in the folder afterwards.
struct Observed {
  std::string status;  // "ok", "unavailable: why" or "error: what"
  std::string result;
  std::string failurePath;
  std::string failureReason;
  std::string kind;  // regular, directory, fifo, symlink, missing, other
  mode_t mode = 0;
  std::string content;  // png, previous, other, none
  std::string target;   // previous, missing, other
  std::string listing;  // the folder's names, sorted, joined by '/'
  std::string signal;   // SIGXFSZ in the saving thread afterwards: clear, blocked, pending
};

std::string Serialize(const Observed& o) {
  std::ostringstream out;
  out << o.status << '\n'
      << o.result << '\n'
      << o.failurePath << '\n'
      << o.failureReason << '\n'
      << o.kind << '\n'
      << o.mode << '\n'
      << o.content << '\n'
      << o.target << '\n'
      << o.listing << '\n'
      << o.signal << '\n';
  return out.str();
}

Observed Deserialize(const std::string& text) {
  std::istringstream in(text);
  Observed o;
  std::string mode;
  std::getline(in, o.status);
  std::getline(in, o.result);
  std::getline(in, o.failurePath);
  std::getline(in, o.failureReason);
  std::getline(in, o.kind);
  std::getline(in, mode);
  std::getline(in, o.content);
  std::getline(in, o.target);
  std::getline(in, o.listing);
  std::getline(in, o.signal);
  o.mode = mode.empty() ? 0 : static_cast<mode_t>(std::stoul(mode));
  return o;
}

// A whole PNG: the signature first and the IEND chunk last.
bool IsWholePng(const std::vector<std::uint8_t>& bytes) {
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static const std::uint8_t kIend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  return bytes.size() > sizeof kSignature + sizeof kIend &&
         std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) &&
         std::equal(std::begin(kIend), std::end(kIend), bytes.end() - sizeof kIend);
}

std::string DescribeContent(const std::string& path) {
  const std::vector<std::uint8_t> bytes = test::ReadBytes(path);
  if (bytes == kPrevious) return "previous";
  return IsWholePng(bytes) ? "png" : "other";
}

std::string DescribeKind(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "regular";
  if (S_ISDIR(st.st_mode)) return "directory";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISLNK(st.st_mode)) return "symlink";
  return "other";
}

// Whether the file-size signal is left blocked or pending in the calling thread.
std::string DescribeFileSizeSignal() {
  sigset_t mask;
  sigset_t pending;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  sigpending(&pending);
  if (sigismember(&mask, SIGXFSZ) == 1) return "blocked";
  return sigismember(&pending, SIGXFSZ) == 1 ? "pending" : "clear";
}

// Root passes over permission bits; without these capabilities it is held to them like anyone.
bool DropPermissionOverride() {
  if (::geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    data[capability / 32].effective &= ~(1u << (capability % 32));
  return ::syscall(SYS_capset, &header, data) == 0;
}

// A small file system of its own over the folder, seen by this process alone.
bool MountTinyTmpfs(const fs::path& folder) {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", folder.c_str(), "tmpfs", 0, kTinyTmpfs) == 0;
}

void MakeFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

void WriteFileWithMode(const std::string& path, mode_t mode) {
  test::WriteBytes(path, kPrevious);
  ::chmod(path.c_str(), mode);
}

// Sets the stage in root/pictures, runs the routine and looks at what it left.
Observed RunCase(const SaveCase& c, const fs::path& root) {
  Observed o;
  const fs::path folder = root / "pictures";
  const fs::path elsewhere = root / "elsewhere";
  const std::string target = (elsewhere / "target.png").string();
  const std::string thumbPath = (folder / ThumbnailName(c)).string();
  const std::string source = (folder / SourceName(c)).string();

  if (c.limit == Limit::DiskFull) {
    if (!MountTinyTmpfs(folder)) return {.status = "unavailable: cannot mount a private tmpfs here"};
    // The source stays outside the small file system, so the thumbnail alone fills it.
    fs::create_symlink(root / "source.bmp", source);
  } else {
    fs::copy_file(root / "source.bmp", source);
  }
  ::umask(c.umask);
  switch (c.before) {
    case Before::Nothing: break;
    case Before::WritableFile: WriteFileWithMode(thumbPath, kWritableMode); break;
    case Before::ReadOnlyFile: WriteFileWithMode(thumbPath, 0444); break;
    case Before::Folder: fs::create_directory(thumbPath); break;
    case Before::Fifo: MakeFifo(thumbPath); break;
    case Before::LinkToWritableFile:
      WriteFileWithMode(target, kWritableMode);
      fs::create_symlink(target, thumbPath);
      break;
    case Before::LinkToReadOnlyFile:
      WriteFileWithMode(target, 0444);
      fs::create_symlink(target, thumbPath);
      break;
    case Before::DanglingLink: fs::create_symlink(target, thumbPath); break;
  }
  if (c.limit == Limit::FolderNotWritable) {
    ::chmod(folder.c_str(), 0555);
    if (!DropPermissionOverride()) return {.status = "unavailable: cannot give up root's permission override"};
  }
  if (c.limit == Limit::FileSize) {
    const rlimit limit{kFileSizeLimitBytes, kFileSizeLimitBytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return {.status = "unavailable: cannot set the file-size limit"};
  }

  thumbnail::ThumbnailResult made;
  const auto save = [&] {
    made = thumbnail::MakeThumbnail(
        source, 50,
        c.routine == Routine::Smooth ? thumbnail::ThumbnailMethod::Smooth : thumbnail::ThumbnailMethod::Stretched);
    o.result = made.written;
    o.signal = DescribeFileSizeSignal();
  };
  if (c.inWorkerThread) {
    std::thread worker(save);
    worker.join();
  } else {
    save();
  }
  if (made.failure) {
    EXPECT_EQ(made.failure->kind, thumbnail::ThumbnailFailure::Kind::NotWritten);
    o.failurePath = made.failure->path;
    o.failureReason = made.failure->reason;
  }

  struct stat st {};
  if (::lstat(thumbPath.c_str(), &st) == 0) {
    o.kind = DescribeKind(st);
    o.mode = st.st_mode & 07777;
    o.content = S_ISREG(st.st_mode) ? DescribeContent(thumbPath) : "none";
  } else {
    o.kind = "missing";
    o.content = "none";
  }
  o.target = ::lstat(target.c_str(), &st) != 0 ? "missing" : DescribeContent(target);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  for (const std::string& name : names) o.listing += (o.listing.empty() ? "" : "/") + name;
  o.status = "ok";
  return o;
}

// Runs the case in a child process and brings back what it saw; a child that dies of a
// signal (SIGXFSZ, or the alarm after a hang) fails the test.
Observed RunCaseInChild(const SaveCase& c, const fs::path& root) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(pipeFds[0]);
    ::alarm(kAlarmSeconds);
    std::string text;
    try {
      text = Serialize(RunCase(c, root));
    } catch (const std::exception& e) {
      text = Serialize({.status = std::string("error: ") + e.what()});
    }
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(pipeFds[1], text.data() + done, text.size() - done);
      if (n <= 0) ::_exit(3);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return {.status = "killed by signal " + std::to_string(WTERMSIG(status))};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {.status = "child failed"};
  return Deserialize(text);
}

const char* KindAfter(After after) {
  switch (after) {
    case After::Png:
    case After::Previous: return "regular";
    case After::Folder: return "directory";
    case After::Fifo: return "fifo";
    case After::Missing: return "missing";
  }
  return "";
}

class SavePath : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SavePath, SavesWholeOrFailsWithTheSystemsReason) {
  const SaveCase& c = GetParam();
  test::TempDir dir;
  fs::create_directory(dir.Path() / "pictures");
  fs::create_directory(dir.Path() / "elsewhere");
  test::WriteBytes(dir.File("source.bmp"),
                   test::ref::EncodeBmp(test::ref::MakePicture(64, 48, 24, test::ref::Pattern::Random, false, 17)));
  const std::string thumbPath = (dir.Path() / "pictures" / ThumbnailName(c)).string();

  const Observed o = RunCaseInChild(c, dir.Path());
  if (o.status.rfind("unavailable", 0) == 0) GTEST_SKIP() << o.status;
  ASSERT_EQ(o.status, "ok");

  if (c.reason.empty()) {
    EXPECT_EQ(o.result, thumbPath);
    EXPECT_EQ(o.failureReason, "");
  } else {
    EXPECT_EQ(o.result, "");
    EXPECT_EQ(o.failurePath, thumbPath);
    EXPECT_EQ(o.failureReason, c.reason);
  }
  EXPECT_EQ(o.kind, KindAfter(c.after));
  EXPECT_EQ(o.signal, "clear");
  if (c.after == After::Png) EXPECT_EQ(o.content, "png");
  if (c.after == After::Previous) EXPECT_EQ(o.content, "previous");
  if (c.afterMode != 0) EXPECT_EQ(o.mode, c.afterMode) << std::oct << "mode 0" << o.mode;

  // A link's target is never written, nor made when missing.
  const bool linked = c.before == Before::LinkToWritableFile || c.before == Before::LinkToReadOnlyFile;
  EXPECT_EQ(o.target, linked ? "previous" : "missing");
  // No temporary file stays behind, whatever happened.
  const std::string sourceName = SourceName(c);
  const std::string thumbName = ThumbnailName(c);
  const std::string both = sourceName < thumbName ? sourceName + "/" + thumbName : thumbName + "/" + sourceName;
  EXPECT_EQ(o.listing, c.after == After::Missing ? sourceName : both);
}

const std::string kNotWritable = std::strerror(EACCES);

INSTANTIATE_TEST_SUITE_P(
    SaveCases, SavePath,
    ::testing::Values(
        SaveCase{"NewFileGetsTheUmask022", Routine::Smooth, Before::Nothing, Limit::None, After::Png, "", 0644},
        SaveCase{"NewFileGetsTheUmask077", Routine::Stretched, Before::Nothing, Limit::None, After::Png, "", 0600, 077},
        SaveCase{"ReplacedFileKeepsItsMode", Routine::Smooth, Before::WritableFile, Limit::None, After::Png, "",
                 kWritableMode, 077},
        SaveCase{"ReadOnlyFileStays", Routine::Stretched, Before::ReadOnlyFile, Limit::None, After::Previous,
                 kNotWritable, 0444},
        SaveCase{"FolderInTheWayStays", Routine::Smooth, Before::Folder, Limit::None, After::Folder,
                 std::strerror(EISDIR)},
        SaveCase{"FifoInTheWayStays", Routine::Stretched, Before::Fifo, Limit::None, After::Fifo,
                 msg::kOutputNotRegularFile},
        SaveCase{"LinkToWritableFileIsReplaced", Routine::Smooth, Before::LinkToWritableFile, Limit::None, After::Png,
                 "", 0644},
        SaveCase{"LinkToReadOnlyFileIsReplaced", Routine::Stretched, Before::LinkToReadOnlyFile, Limit::None,
                 After::Png, "", 0644},
        SaveCase{"DanglingLinkIsReplaced", Routine::Smooth, Before::DanglingLink, Limit::None, After::Png, "", 0644},
        SaveCase{"SourceNameOf241Bytes", Routine::Stretched, Before::WritableFile, Limit::None, After::Png, "",
                 kWritableMode, 022, 241},
        SaveCase{"ThumbnailNameOf255Bytes", Routine::Smooth, Before::Nothing, Limit::None, After::Png, "", 0644, 022,
                 249},
        SaveCase{"ThumbnailNameOf256Bytes", Routine::Stretched, Before::Nothing, Limit::None, After::Missing,
                 std::strerror(ENAMETOOLONG), 0, 022, 249},
        SaveCase{"FolderNotWritable", Routine::Smooth, Before::Nothing, Limit::FolderNotWritable, After::Missing,
                 kNotWritable},
        SaveCase{"FileSizeLimit", Routine::Stretched, Before::WritableFile, Limit::FileSize, After::Previous,
                 std::strerror(EFBIG), kWritableMode},
        SaveCase{"FileSizeLimitInAWorkerThread", Routine::Smooth, Before::Nothing, Limit::FileSize, After::Missing,
                 std::strerror(EFBIG), 0, 022, 0, true},
        SaveCase{"DiskFull", Routine::Smooth, Before::WritableFile, Limit::DiskFull, After::Previous,
                 std::strerror(ENOSPC), kWritableMode}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// --- The failure's text ------------------------------------------------------------------

enum class Obstacle { FolderAtPath, MissingFolder, FileAsFolder };

struct TextCase {
  const char* name;
  Obstacle obstacle;
  int error;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class FailureText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FailureText, NamesThePathAndTheSystemsReason) {
  const TextCase& c = GetParam();
  test::TempDir dir;
  std::string path;
  switch (c.obstacle) {
    case Obstacle::FolderAtPath:
      path = dir.File("thumb_a.png");
      fs::create_directory(path);
      break;
    case Obstacle::MissingFolder: path = dir.File("missing/thumb_a.png"); break;
    case Obstacle::FileAsFolder:
      test::WriteBytes(dir.File("file"), kPrevious);
      path = dir.File("file/thumb_a.png");
      break;
  }
  const std::string reason = std::strerror(c.error);
  try {
    graphics::WriteFileReplacing(path, std::vector<std::uint8_t>{1, 2, 3});
    FAIL() << "the write succeeded";
  } catch (const graphics::FileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), msg::Format(msg::kCannotCreateFile, path.c_str(), reason.c_str()));
    EXPECT_EQ(e.Path(), path);
    EXPECT_EQ(e.Reason(), reason);
  }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, FailureText,
                         ::testing::Values(TextCase{"FolderAtPath", Obstacle::FolderAtPath, EISDIR},
                                           TextCase{"MissingFolder", Obstacle::MissingFolder, ENOENT},
                                           TextCase{"FileAsFolder", Obstacle::FileAsFolder, ENOTDIR}),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Written in pieces: the file at the path changes only once all of them are in, and a write
// abandoned on the way (an exception while the pieces are made) leaves it and its folder as
// they were.
TEST(ReplacingFile, TakesThePathOnlyWhenCommittedAndLeavesNothingOtherwise) {
  test::TempDir dir;
  const std::string path = dir.File("page.html");
  test::WriteBytes(path, {'o', 'l', 'd'});
  {
    graphics::ReplacingFile file(path);
    file.Append(std::string_view("new "));
    file.Append(std::string(100000, 'x'));
  }
  EXPECT_EQ(test::ReadBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << "no temporary file left";
  graphics::ReplacingFile file(path);
  file.Append(std::string_view("new "));
  file.Append(std::string_view("page"));
  EXPECT_EQ(test::ReadBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  file.Commit();
  EXPECT_EQ(test::ReadBytes(path), (std::vector<std::uint8_t>{'n', 'e', 'w', ' ', 'p', 'a', 'g', 'e'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace velmora
