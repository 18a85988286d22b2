// velmora-thumbs run as a user runs it: arguments, output lines, messages, exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "support/test_support.h"

namespace velmora {
namespace {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// One word for the shell, whatever the path holds (the build tree may sit under a folder
// whose name has spaces).
std::string ShellWord(const std::string& text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// `arguments` are shell words, as a user types them.
ToolRun RunTool(const std::string& arguments, const test::TempDir& dir) {
  const std::string errFile = dir.File("stderr.txt");
  const std::string command = ShellWord(VELMORA_CLI) + " " + arguments + " 2>" + ShellWord(errFile);
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  std::array<char, 4096> buffer{};
  while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto err = test::ReadBytes(errFile);
  run.err.assign(err.begin(), err.end());
  return run;
}

// A 2 x 1 24-bit BMP, bottom-up.
std::vector<std::uint8_t> TinyBmp() {
  return {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0,   24,  0,   0, 0,
          0,   0,   0,  0, 8, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0};
}

class Tool : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(Tool, PrintsBothWrittenPathsInTheButtonsOrder) {
  const std::string picture = dir_.File("Holiday.BMP");
  test::WriteBytes(picture, TinyBmp());
  const ToolRun run = RunTool("--size 50 " + ShellWord(picture), dir_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, dir_.File("thumb_Holiday.png") + "\n" + dir_.File("thumb1_Holiday.png") + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("thumb_Holiday.png")));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("thumb1_Holiday.png")));
}

TEST_F(Tool, AFailureIsReportedAndTheNextFileStillRuns) {
  const std::string good = dir_.File("good.bmp");
  test::WriteBytes(good, TinyBmp());
  const std::string jpeg = dir_.File("photo.jpeg");
  test::WriteBytes(jpeg, TinyBmp());
  const std::string missing = dir_.File("missing.bmp");
  const ToolRun run = RunTool(ShellWord(jpeg) + " " + ShellWord(missing) + " " + ShellWord(good), dir_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("velmora-thumbs: " + jpeg +
                              ": not a picture this tool reads (.jpeg); it reads .jpg, .png, .gif and .bmp\n",
                          0),
            0u)
      << run.err;
  EXPECT_NE(run.err.find("velmora-thumbs: " + missing + ": Cannot open file \"" + missing + "\". "), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, dir_.File("thumb_good.png") + "\n" + dir_.File("thumb1_good.png") + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("thumb_photo.png")));
}

// Every failure line is one line: a file of no kind the tool reads names its extension and the
// kinds it reads, and a reader's message that breaks its line in the window's error box reads
// with a space in its place.
struct LineCase {
  const char* name;
  const char* fileName;
  std::vector<std::uint8_t> bytes;
  const char* message;
};
class FailureLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FailureLine, IsOneLineThatSaysWhatFailed) {
  const LineCase& c = GetParam();
  test::TempDir dir;
  const std::string file = dir.File(c.fileName);
  test::WriteBytes(file, c.bytes);
  const ToolRun run = RunTool(file, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velmora-thumbs: " + file + ": " + c.message + "\n");
  const ToolRun json = RunTool("--json " + file, dir);
  std::string quoted;  // as a JSON string holds it
  for (const char* p = c.message; *p != '\0'; ++p) quoted += *p == '"' ? std::string("\\\"") : std::string(1, *p);
  EXPECT_NE(json.out.find("\"error\":\"" + quoted + "\""), std::string::npos) << json.out;
}

// A PNG whose first chunk is not IHDR: the signature, then an IEND.
const std::vector<std::uint8_t> kIendFirst = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0,
                                              0,    0,   'I', 'E', 'N',  'D',  0xAE, 0x42, 0x60, 0x82};

INSTANTIATE_TEST_SUITE_P(
    Files, FailureLine,
    ::testing::Values(LineCase{"Tiff", "scan.tif", TinyBmp(),
                               "not a picture this tool reads (.tif); it reads .jpg, .png, .gif and .bmp"},
                      LineCase{"NoExtension", "README", TinyBmp(),
                               "not a picture this tool reads (no extension); it reads .jpg, .png, .gif and .bmp"},
                      LineCase{"IhdrNotFirst", "a.png", kIendFirst,
                               "This \"Portable Network Graphics\" image is not supported or it might be invalid. "
                               "(IHDR chunk is not the first)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UsageCase {
  const char* arguments;
  int status;
  const char* inErr;  // a text the error output holds; "" for none
};
class ToolUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ToolUsage, ExitStatusAndMessage) {
  test::TempDir dir;
  const ToolRun run = RunTool(GetParam().arguments, dir);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  if (*GetParam().inErr != '\0') {
    EXPECT_NE(run.err.find(GetParam().inErr), std::string::npos) << run.err;
  } else {
    EXPECT_EQ(run.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ToolUsage,
    ::testing::Values(UsageCase{"--help", 0, ""}, UsageCase{"-h", 0, ""}, UsageCase{"", 2, "no picture file given"},
                      UsageCase{"--size 49 a.bmp", 2, "50 to 220"}, UsageCase{"--size 221 a.bmp", 2, "50 to 220"},
                      UsageCase{"--size=12x a.bmp", 2, "50 to 220"}, UsageCase{"--size", 2, "50 to 220"},
                      UsageCase{"--frobnicate a.bmp", 2, "unknown option --frobnicate"}),
    [](const auto& info) {
      return *info.param.arguments == '\0' ? std::string("NoArguments") : test::CaseName(info.param.arguments);
    });

TEST_F(Tool, HelpExplainsTheTool) {
  const ToolRun run = RunTool("--help", dir_);
  EXPECT_NE(run.out.find("Usage: velmora-thumbs [OPTION]... FILE|FOLDER..."), std::string::npos);
  EXPECT_NE(run.out.find("thumb1_<name>.png"), std::string::npos);
  // One screen of a terminal: about 40 lines, none wider than 79 columns; the manual page
  // holds the rest.
  std::size_t lines = 0;
  for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    ++lines;
    EXPECT_LE(end - start, 79u) << run.out.substr(start, end - start);
  }
  EXPECT_LE(lines, 40u) << run.out;
  EXPECT_NE(run.out.find("man velmora-thumbs"), std::string::npos);
}

}  // namespace
}  // namespace velmora
