// The window program's arguments: a picture to compare at once, --help, --version, and what
// is refused. And when it says there is no display instead of starting Qt.
#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display_probe.h"
#include "start_up_texts.h"

namespace velmora::app {
namespace {

using Request = CommandLine::Request;

// One command line and everything the parse must give back for it. The picture is nullopt where
// none may be reported, and the error is empty where the arguments are accepted. The name becomes
// the last part of the test's name, so it must be unique in the suite and hold only letters,
// digits and underscores.
struct ArgumentsCase {
  const char* name;
  std::vector<const char*> arguments;
  Request request;
  std::optional<std::string> picture;
  std::string error;
};
class Arguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(Arguments, GiveTheRequestAndThePicture) {
  const ArgumentsCase& c = GetParam();
  // The working folder is passed in rather than taken from the process, so relative names resolve
  // alike wherever the tests run: sub/photo.png gains the folder in front, /srv/a b/photo.JPG
  // stays as given.
  const CommandLine line = ParseCommandLine(c.arguments, "/home/ana/Pictures");
  EXPECT_EQ(line.request, c.request);
  EXPECT_EQ(line.picture, c.picture);
  // All three results are compared on each row, so a refusal that still reported a picture would
  // fail too.
  EXPECT_EQ(line.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Arguments,
    ::testing::Values(
        ArgumentsCase{"None", {}, Request::OpenWindow, std::nullopt, ""},
        ArgumentsCase{"AbsolutePicture", {"/srv/a b/photo.JPG"}, Request::OpenWindow, "/srv/a b/photo.JPG", ""},
        // From the working folder, as a file manager names a dropped file.
        ArgumentsCase{
            "RelativePicture", {"sub/photo.png"}, Request::OpenWindow, "/home/ana/Pictures/sub/photo.png", ""},
        ArgumentsCase{
            "PictureNamedLikeAnOption", {"--", "-x.bmp"}, Request::OpenWindow, "/home/ana/Pictures/-x.bmp", ""},
        ArgumentsCase{"LoneDashIsAName", {"-"}, Request::OpenWindow, "/home/ana/Pictures/-", ""},
        ArgumentsCase{"Help", {"--help"}, Request::Help, std::nullopt, ""},
        ArgumentsCase{"HelpAfterAPicture", {"a.png", "--help"}, Request::Help, std::nullopt, ""},
        ArgumentsCase{"Version", {"--version"}, Request::Version, std::nullopt, ""},
        ArgumentsCase{
            "UnknownOption", {"--size=50", "a.png"}, Request::UsageError, std::nullopt, "unknown option --size=50"},
        // Qt's own options are not the program's: the window never passes them to Qt.
        ArgumentsCase{
            "QtOption", {"-platform", "offscreen"}, Request::UsageError, std::nullopt, "unknown option -platform"},
        ArgumentsCase{"TwoPictures",
                      {"a.png", "b.png"},
                      Request::UsageError,
                      std::nullopt,
                      "one picture at a time: a.png and b.png were given"}),
    [](const auto& info) { return std::string(info.param.name); });

// The three settings as the environment would give them: a null pointer stands for a variable that
// is not set, "" for one set to nothing. Both must count as no display.
struct DisplayCase {
  const char* name;
  const char* qpaPlatform;
  const char* display;
  const char* waylandDisplay;
  bool hasDisplay;
};
class Display : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(Display, IsNamedByTheEnvironment) {
  const DisplayCase& c = GetParam();
  // The values go in as arguments, so the test neither reads nor changes the environment it runs
  // in.
  EXPECT_EQ(HasDisplay(c.qpaPlatform, c.display, c.waylandDisplay), c.hasDisplay);
}

// Each of the three settings is tried alone and is enough by itself. Choosing the offscreen
// platform counts as a display although no server is named.
INSTANTIATE_TEST_SUITE_P(Environments, Display,
                         ::testing::Values(DisplayCase{"Nothing", nullptr, nullptr, nullptr, false},
                                           DisplayCase{"EmptyValues", "", "", "", false},
                                           DisplayCase{"X11", nullptr, ":0", nullptr, true},
                                           DisplayCase{"Wayland", nullptr, nullptr, "wayland-0", true},
                                           DisplayCase{"QtPlatformChosen", "offscreen", nullptr, nullptr, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A display number nothing listens on (no socket, no port), and names no X library reads.
constexpr char kSilentDisplay[] = ":64999";

struct ReachCase {
  const char* name;
  const char* qpaPlatform;
  const char* display;
  const char* waylandDisplay;
  // The display name to report, or nullopt when there is nothing to report.
  std::optional<std::string> unreachable;
};
class DisplayReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(DisplayReach, NamesTheX11DisplayQtWouldFailToOpen) {
  const ReachCase& c = GetParam();
  EXPECT_EQ(UnreachableXDisplay(c.qpaPlatform, c.display, c.waylandDisplay), c.unreachable);
}

// The silent display is reported with no platform chosen and with xcb. Choosing another platform
// or naming a Wayland display as well ends the report, though the X display is just as silent. A
// name that cannot be read comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayReach,
    ::testing::Values(ReachCase{"SilentDisplay", nullptr, kSilentDisplay, nullptr, kSilentDisplay},
                      ReachCase{"SilentDisplayWithX11Chosen", "xcb", kSilentDisplay, nullptr, kSilentDisplay},
                      ReachCase{"UnreadableName", nullptr, "no display here", nullptr, "no display here"},
                      ReachCase{"AnotherPlatformChosen", "offscreen", kSilentDisplay, nullptr, std::nullopt},
                      ReachCase{"WaylandNamedToo", nullptr, kSilentDisplay, "wayland-0", std::nullopt},
                      ReachCase{"NoDisplayNamed", nullptr, nullptr, nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUpTexts, NoDisplayIsOneLineThatNamesTheProgram) {
  const std::string line = text::kNoDisplay;
  // Searching backwards from position 0 can only match at the very start, so this is a test of the
  // prefix.
  EXPECT_EQ(line.rfind("velmora: ", 0), 0u);
  // Not even a closing line break may be in the text.
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace velmora::app
