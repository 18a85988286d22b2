// velmora-thumbs over folders: which files a folder stands for and in what order, recursion,
// operands that are missing, unreadable or not files, names that collide, the same output
// whatever the number of jobs, and --skip-fresh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixtures.h"
#include "support/gif_builder.h"
#include "support/png_builder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::RunThumbsTool;
using test::ToolRun;
using test::cli::BusyBmp;
using test::cli::PathsOf;

std::vector<std::uint8_t> SmallPng(std::uint32_t seed) {
  return test::MakePng(test::PatternPixels(30, 20, 2, 8, seed));
}

std::vector<std::uint8_t> SmallGif() {
  std::vector<std::uint8_t> indices(12 * 8);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i % 4);
  return test::GifBuilder(12, 8)
      .GlobalColorTable(test::DistinctColors(4))
      .Image({.left = 0, .top = 0, .width = 12, .height = 8, .indices = indices})
      .Trailer()
      .Bytes();
}

class Folders : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_.File(name);
    fs::create_directories(fs::path(path).parent_path());
    test::WriteBytes(path, bytes);
    return path;
  }
  std::string Folder() const { return dir_.Path().string(); }

  test::TempDir dir_;
};

TEST_F(Folders, AFolderStandsForItsPicturesInByteOrderLeavingOutTheToolsOwnThumbnails) {
  Put("b.png", SmallPng(1));
  Put("A.BMP", BusyBmp(9, 7));
  Put("c.Gif", SmallGif());
  Put("a.jpg", BusyBmp(5, 5));  // a bitmap named .jpg: in the list, and it fails
  Put("thumbnail.png", SmallPng(2));
  Put("thumb_x.png", SmallPng(3));
  Put("thumb1_y.png", SmallPng(4));
  Put("notes.txt", {1, 2, 3});
  Put("d.jpeg", BusyBmp(5, 5));
  Put("sub/z.bmp", BusyBmp(5, 5));
  ASSERT_EQ(::mkfifo(dir_.File("f.png").c_str(), 0600), 0);
  test::TempDir elsewhere;
  test::WriteBytes(elsewhere.File("target.bmp"), BusyBmp(6, 6));
  fs::create_symlink(elsewhere.File("target.bmp"), dir_.File("link.bmp"));

  const ToolRun run = RunThumbsTool({"-j2", Folder()});
  EXPECT_EQ(run.status, 1);
  const std::string d = Folder() + "/";
  EXPECT_EQ(run.out, PathsOf({d + "A.BMP", d + "b.png", d + "c.Gif", d + "link.bmp", d + "thumbnail.png"}));
  // The pictures no routine reads are counted before the results; the notes, the FIFO, the
  // folder and the tool's own thumbnails are not among them.
  const std::string warning = "velmora-thumbs: warning: 1 file not read: .jpeg \u00d71\n";
  EXPECT_EQ(run.err.rfind(warning, 0), 0u) << run.err;
  EXPECT_EQ(run.err.find("velmora-thumbs: " + d + "a.jpg: JPEG error"), warning.size()) << run.err;
  EXPECT_FALSE(test::cli::Exists(d + "thumb_thumb_x.png"));
  EXPECT_FALSE(test::cli::Exists(d + "sub/thumb_z.png"));
}

// A folder of pictures the tool does not read says so instead of printing nothing.
TEST_F(Folders, AFolderOfJpegFilesOnlySaysTheyAreNotRead) {
  for (const char* name : {"one.jpeg", "two.JPEG", "three.jpeg"}) Put(name, BusyBmp(5, 5));
  const ToolRun run = RunThumbsTool({Folder()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "velmora-thumbs: warning: 3 files not read: .jpeg \u00d73\n");
}

TEST_F(Folders, RecursionVisitsEachSubFolderAtItsPlaceAndDoesNotFollowLinksToFolders) {
  Put("m.bmp", BusyBmp(5, 5));
  Put("a.bmp", BusyBmp(5, 5));
  Put("sub/x.bmp", BusyBmp(5, 5));
  Put("sub/deeper/y.bmp", BusyBmp(5, 5));
  Put("z/q.bmp", BusyBmp(5, 5));
  fs::create_directory_symlink(dir_.File("sub"), dir_.File("linkdir"));

  // A trailing slash gives no doubled slash in the printed paths.
  const ToolRun run = RunThumbsTool({"--recursive", Folder() + "/"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string d = Folder() + "/";
  EXPECT_EQ(run.out, PathsOf({d + "a.bmp", d + "m.bmp", d + "sub/deeper/y.bmp", d + "sub/x.bmp", d + "z/q.bmp"}));
  EXPECT_EQ(run.err, "");

  // A link to a folder named as an operand is followed.
  const ToolRun linked = RunThumbsTool({d + "linkdir"});
  EXPECT_EQ(linked.out, PathsOf({d + "linkdir/x.bmp"}));
}

TEST_F(Folders, AThumbnailNamedExplicitlyIsMadeLikeAnyPicture) {
  const std::string own = Put("thumb_x.png", SmallPng(1));
  const ToolRun run = RunThumbsTool({own});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, PathsOf({own}));
}

// --- Operands that are not pictures -----------------------------------------------------

struct BadOperandCase {
  const char* name;
  // Makes the operand in the folder and returns it.
  std::function<std::string(const test::TempDir&)> make;
  bool dropRoot;  // file modes only keep out a user other than root
  int status;
  const char* err;  // what follows "velmora-thumbs: OPERAND: ", or "" for no line at all
};

class BadOperands : public ::testing::TestWithParam<BadOperandCase> {};

// The bad operand comes between two good files, which are made all the same.
TEST_P(BadOperands, FailInTheirPlaceAndTheOthersGoOn) {
  const BadOperandCase& c = GetParam();
  test::TempDir dir;
  ::chmod(dir.Path().c_str(), 0777);  // for the user nobody
  const std::string first = dir.File("first.bmp"), last = dir.File("last.bmp");
  test::WriteBytes(first, BusyBmp(7, 5));
  test::WriteBytes(last, BusyBmp(5, 7));
  const std::string operand = c.make(dir);
  if (c.dropRoot) {
    if (const auto why = test::OtherUserCannotReach(dir.Path())) GTEST_SKIP() << *why;
  }

  test::ToolOptions options;
  options.dropRoot = c.dropRoot;
  const ToolRun run = RunThumbsTool({"-j2", first, operand, last}, options);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out, PathsOf({first, last}));
  EXPECT_EQ(run.err, *c.err == '\0' ? "" : "velmora-thumbs: " + operand + ": " + c.err + "\n");
}

INSTANTIATE_TEST_SUITE_P(Operands, BadOperands,
                         ::testing::Values(BadOperandCase{"Fifo",
                                                          [](const test::TempDir& d) {
                                                            ::mkfifo(d.File("pipe.png").c_str(), 0600);
                                                            return d.File("pipe.png");
                                                          },
                                                          false, 1, "not a regular file or folder"},
                                           BadOperandCase{"Device",
                                                          [](const test::TempDir&) { return std::string("/dev/null"); },
                                                          false, 1, "not a regular file or folder"},
                                           BadOperandCase{"FolderWithoutPictures",
                                                          [](const test::TempDir& d) {
                                                            fs::create_directory(d.File("empty"));
                                                            test::WriteBytes(d.File("empty/readme.txt"), {'h', 'i'});
                                                            return d.File("empty");
                                                          },
                                                          false, 0, ""},
                                           BadOperandCase{"UnreadableFolder",
                                                          [](const test::TempDir& d) {
                                                            fs::create_directory(d.File("closed"));
                                                            ::chmod(d.File("closed").c_str(), 0);
                                                            return d.File("closed");
                                                          },
                                                          true, 1, "cannot read the folder: Permission denied"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Messages the routines give, which name the path themselves.
TEST(BadOperandMessages, MissingAndUnreadableFilesSayWhyInTheirPlace) {
  test::TempDir dir;
  ::chmod(dir.Path().c_str(), 0777);
  const std::string good = dir.File("good.bmp"), missing = dir.File("missing.bmp"), closed = dir.File("closed.bmp");
  test::WriteBytes(good, BusyBmp(5, 5));
  test::WriteBytes(closed, BusyBmp(5, 5));
  ::chmod(closed.c_str(), 0);
  if (const auto why = test::OtherUserCannotReach(dir.Path())) GTEST_SKIP() << *why;
  test::ToolOptions options;
  options.dropRoot = true;
  const ToolRun run = RunThumbsTool({missing, closed, good}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, PathsOf({good}));
  EXPECT_EQ(run.err, "velmora-thumbs: " + missing + ": Cannot open file \"" + missing +
                         "\". No such file or directory\n" + "velmora-thumbs: " + closed + ": Cannot open file \"" +
                         closed + "\". Permission denied\n");
}

// --- Collisions and parallel order ------------------------------------------------------

TEST_F(Folders, TwoPicturesWithOneThumbnailNameAreMadeInOrderAndTheLaterWins) {
  // The earlier one is large and slow, the later one tiny: made at once, the earlier would
  // finish last and its thumbnails would be the ones left.
  const std::string bmp = Put("a.bmp", BusyBmp(1800, 1200, 7));
  const std::string png = Put("a.png", SmallPng(9));
  test::TempDir solo;
  test::WriteBytes(solo.File("a.png"), SmallPng(9));
  ASSERT_EQ(RunThumbsTool({"-q", solo.File("a.png")}).status, 0);

  const ToolRun run = RunThumbsTool({"--jobs", "2", Folder()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, PathsOf({bmp, png}));
  const std::string d = Folder() + "/";
  EXPECT_EQ(run.err, "velmora-thumbs: warning: " + png + " replaced the thumbnails of " + bmp + "\n");
  EXPECT_EQ(test::ReadBytes(d + "thumb_a.png"), test::ReadBytes(solo.File("thumb_a.png")));
  EXPECT_EQ(test::ReadBytes(d + "thumb1_a.png"), test::ReadBytes(solo.File("thumb1_a.png")));
}

TEST_F(Folders, TwoJobsPrintExactlyWhatOneJobPrints) {
  // Thirty files of very different sizes (so that they finish out of order), three kinds,
  // and two that fail.
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) {
    const std::string stem = "p" + std::to_string(100 + i);
    if (i == 11) {
      Put(stem + ".png", {0x89, 'P', 'N', 'G'});
    } else if (i == 23) {
      Put(stem + ".gif", {'G', 'I', 'F', '8', '9', 'a'});
    } else if (i % 5 == 0) {
      Put(stem + ".png", SmallPng(static_cast<std::uint32_t>(i)));
    } else if (i % 7 == 0) {
      Put(stem + ".gif", SmallGif());
    } else {
      const int side = (i % 3 == 0) ? 700 + 13 * i : 8 + i;
      Put(stem + ".bmp", BusyBmp(side, side * 2 / 3 + 1, static_cast<std::uint32_t>(i)));
    }
  }
  const auto thumbnails = [&] {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      if (entry.path().filename().string().starts_with("thumb")) files[entry.path()] = test::ReadBytes(entry.path());
    }
    return files;
  };
  const ToolRun one = RunThumbsTool({"--jobs", "1", Folder()});
  const auto afterOne = thumbnails();
  const ToolRun two = RunThumbsTool({"--jobs", "2", Folder()});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.out, one.out);
  EXPECT_EQ(two.err, one.err);
  EXPECT_EQ(std::count(one.err.begin(), one.err.end(), '\n'), 2) << one.err;
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 56);
  EXPECT_EQ(afterOne.size(), 56u);
  EXPECT_TRUE(thumbnails() == afterOne);
}

// --- Skip what is done ------------------------------------------------------------------

struct StaleCase {
  const char* name;
  std::vector<std::string> extraArguments;
  // Changes something about b.bmp's files after the first run.
  std::function<void(const std::string& folder)> change;
  bool allRedone;  // every file made again
  bool bRedone;    // b.bmp made again
};

void SetModified(const std::string& path, std::time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec ModifiedOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mtim;
}

// Lets the system's clock of status changes move on from the thumbnails' last change (the
// links made to them), which it may count in ticks of a few milliseconds.
void AfterTheStamp() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

class SkipFresh : public ::testing::TestWithParam<StaleCase> {};

TEST_P(SkipFresh, LeavesUpToDateThumbnailsAloneAndRedoesTheOthers) {
  const StaleCase& c = GetParam();
  test::TempDir dir;
  const std::string d = dir.Path().string() + "/";
  const std::time_t past = std::time(nullptr) - 1000;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
    test::WriteBytes(d + name, BusyBmp(40, 30, static_cast<std::uint32_t>(name[0])));
    SetModified(d + name, past);
  }
  ASSERT_EQ(RunThumbsTool({"-s", "60", dir.Path().string()}).status, 0);
  std::vector<ino_t> before;
  // A second link to each thumbnail, in a sub-folder the run does not enter, keeps its inode in
  // use: a thumbnail deleted and made again could otherwise get its old inode number back.
  fs::create_directory(d + "kept");
  for (const char* name : {"thumb_a", "thumb1_a", "thumb_b", "thumb1_b", "thumb_c", "thumb1_c"}) {
    before.push_back(test::cli::Inode(d + name + ".png"));
    fs::create_hard_link(d + name + ".png", d + "kept/" + name + ".png");
  }
  c.change(d);

  std::vector<std::string> arguments{"--skip-fresh", "-s", "60"};
  arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
  arguments.push_back(dir.Path().string());
  const ToolRun run = RunThumbsTool(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, PathsOf({d + "a.bmp", d + "b.bmp", d + "c.bmp"}));
  std::size_t i = 0;
  for (const char* stem : {"a", "b", "c"}) {
    const bool redone = c.allRedone || (c.bRedone && std::string(stem) == "b");
    for (const char* prefix : {"thumb_", "thumb1_"}) {
      const std::string path = d + prefix + stem + ".png";
      EXPECT_EQ(test::cli::Inode(path) != before[i], redone) << path;
      ++i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SkipFresh,
    ::testing::Values(
        StaleCase{"Nothing", {}, [](const std::string&) {}, false, false},
        StaleCase{"NothingWithTwoJobs", {"-j2"}, [](const std::string&) {}, false, false},
        StaleCase{"SourceModifiedLater",
                  {},
                  [](const std::string& d) { SetModified(d + "b.bmp", std::time(nullptr) + 100); },
                  false,
                  true},
        StaleCase{"OneThumbnailMissing", {}, [](const std::string& d) { fs::remove(d + "thumb1_b.png"); }, false, true},
        StaleCase{"ThumbnailOfAnotherSize",
                  {},
                  [](const std::string& d) {
                    // Still older than its thumbnails, but now 60 x 30 at this size instead of 60 x 45.
                    test::WriteBytes(d + "b.bmp", BusyBmp(40, 20, 'b'));
                    SetModified(d + "b.bmp", std::time(nullptr) - 2000);
                  },
                  false,
                  true},
        StaleCase{"AnotherSizeAsked", {"-s", "61"}, [](const std::string&) {}, true, true},
        // What stands at a thumbnail's name is judged by the name: a link to a good PNG is none.
        StaleCase{"ThumbnailALinkToAnotherPng",
                  {},
                  [](const std::string& d) {
                    fs::rename(d + "thumb_b.png", d + "elsewhere.dat");
                    fs::create_symlink("elsewhere.dat", d + "thumb_b.png");
                  },
                  false,
                  true},
        StaleCase{"ThumbnailCutToItsHeader",
                  {},
                  [](const std::string& d) { fs::resize_file(d + "thumb1_b.png", 33); },
                  false,
                  true},
        StaleCase{
            "ThumbnailCutBeforeItsEnd",
            {},
            [](const std::string& d) { fs::resize_file(d + "thumb1_b.png", fs::file_size(d + "thumb1_b.png") - 1); },
            false,
            true},
        // cp -p of another picture: older than the thumbnails, but not the source they were made of.
        StaleCase{"SourceReplacedByAnOlderCopy",
                  {},
                  [](const std::string& d) {
                    test::WriteBytes(d + "b.bmp", BusyBmp(40, 30, 'x'));
                    SetModified(d + "b.bmp", std::time(nullptr) - 5000);
                  },
                  false,
                  true},
        // cp -p, rsync -t: another picture with the very modification time of the one replaced.
        StaleCase{"SourceReplacedKeepingItsModificationTime",
                  {},
                  [](const std::string& d) {
                    const timespec modified = ModifiedOf(d + "b.bmp");
                    AfterTheStamp();
                    test::WriteBytes(d + "b.bmp", BusyBmp(40, 30, 'y'));
                    const timespec times[2] = {modified, modified};
                    ASSERT_EQ(::utimensat(AT_FDCWD, (d + "b.bmp").c_str(), times, 0), 0);
                  },
                  false,
                  true},
        // A download moved over the source, dated before its thumbnails.
        StaleCase{"OlderFileMovedOverTheSource",
                  {},
                  [](const std::string& d) {
                    test::WriteBytes(d + "kept/b.bmp", BusyBmp(40, 30, 'z'));
                    SetModified(d + "kept/b.bmp", std::time(nullptr) - 3000);
                    AfterTheStamp();
                    fs::rename(d + "kept/b.bmp", d + "b.bmp");
                  },
                  false,
                  true},
        // A new mode is a status change like any other: one remake.
        StaleCase{"SourceModeChanged",
                  {},
                  [](const std::string& d) {
                    AfterTheStamp();
                    fs::permissions(d + "b.bmp", fs::perms::owner_read | fs::perms::owner_write);
                  },
                  false,
                  true},
        StaleCase{"ThumbnailDatedInTheFuture",
                  {},
                  [](const std::string& d) { SetModified(d + "thumb_b.png", std::time(nullptr) + 100000); },
                  false,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The same folder through a symbolic link: a.jpg and a.png make the same thumbnails whichever
// way each is named, so they run in order and the later one's are kept, with a warning.
TEST(CollisionsThroughTwoPaths, AreFoundByTheFoldersIdentityWhateverTheJobs) {
  test::TempDir dir;
  const std::string d = dir.Path().string() + "/d";
  fs::create_directory(d);
  fs::create_directory_symlink(d, dir.File("link"));
  test::WriteBytes(d + "/a.bmp", BusyBmp(60, 40, 1));
  test::WriteBytes(d + "/a.gif", test::GifBuilder(4, 4)
                                     .GlobalColorTable(test::DistinctColors(4))
                                     .Image({.left = 0, .top = 0, .width = 2, .height = 2, .indices = {0, 1, 2, 3}})
                                     .Trailer()
                                     .Bytes());
  const std::string first = d + "/a.bmp", second = dir.File("link") + "/a.gif";
  for (const char* jobs : {"1", "2"}) {
    const ToolRun run = RunThumbsTool({"-j", jobs, first, second});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, PathsOf({first, second}));
    EXPECT_NE(run.err.find("velmora-thumbs: warning: " + second + " replaced the thumbnails of " + first),
              std::string::npos)
        << run.err;
    // The GIF's thumbnails are 200 x 200 of a 4 x 4 picture; the bitmap's would be 200 x 133.
    const std::vector<std::uint8_t> kept = test::ReadBytes(d + "/thumb_a.png");
    EXPECT_EQ(test::DecodeWithLibpng(kept).height, 200) << jobs;
  }
}

// Names that would steer a terminal reach it quoted; standard output keeps their bytes.
TEST(ControlCharactersInNames, AreQuotedOnStandardErrorAndKeptOnStandardOutput) {
  test::TempDir dir;
  const std::string good = dir.File("b\rOK.bmp");
  const std::string bad = dir.File("\x1b]0;title\a.png");
  test::WriteBytes(good, BusyBmp(20, 10));
  test::WriteBytes(bad, {1, 2, 3});
  const ToolRun run = RunThumbsTool({good, bad});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, PathsOf(good));
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\a'), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.starts_with("velmora-thumbs: '" + dir.Path().string() + "/'$'\\033'']0;title'$'\\a''.png': "))
      << run.err;
}

// A source path near the system's limit: its thumbnails' paths are longer than any path the
// system takes whole, so they are described and checked through their folder.
TEST(LongPaths, ThumbnailsBeyondThePathLimitAreDescribedFoundFreshAndMeasured) {
  test::TempDir dir;
  std::string folder = dir.Path().string();
  while (folder.size() + 250 < 4080) {
    folder += "/" + std::string(200, 'f');
    fs::create_directory(folder);
  }
  const std::string source = folder + "/" + std::string(4092 - folder.size() - 1 - 4, 's') + ".bmp";
  ASSERT_EQ(source.size(), 4092u);
  test::WriteBytes(source, BusyBmp(30, 20));
  const ToolRun made = RunThumbsTool({"--json", "-s", "60", source});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("\"width\":60"), std::string::npos) << made.out.substr(made.out.size() - 300);
  const ToolRun again = RunThumbsTool({"--json", "--skip-fresh", "-s", "60", source});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("\"skipped\":true"), std::string::npos) << again.out.substr(again.out.size() - 300);
  // The figures read the thumbnails back the way they were written.
  const ToolRun measured = RunThumbsTool({"--json", "--metrics", "-s", "60", source});
  ASSERT_EQ(measured.status, 0) << measured.err.substr(0, 300);
  EXPECT_NE(measured.out.find("\"ssim\":"), std::string::npos) << measured.out.substr(measured.out.size() - 300);
  const std::string page = dir.File("page.html");
  const ToolRun reported = RunThumbsTool({"--report", page, "--embed", "-s", "60", source});
  ASSERT_EQ(reported.status, 0) << reported.err.substr(0, 300);
  const std::vector<std::uint8_t> bytes = test::ReadBytes(page);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("data:image/png;base64,iVBOR"), std::string::npos);
}

}  // namespace
}  // namespace velmora
