/*
 * Checks how a message turns into an error box. Two tables run the text rules alone: WithFullStop,
 * which decides from the last character whether to add a full stop, and ApplicationTitle, which
 * makes a title from the path of an executable. The last two tests then show real boxes through
 * ShowErrorBox, have CatchErrorBoxes record them, and find both rules applied to what the user
 * sees.
 */
#include "error_box.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "graphics/core/messages.h"
#include "support/test_support.h"
#include "window_fixtures.h"

namespace velmora::app {
namespace {

namespace msg = graphics::msg;

struct FullStopCase {
  const char* message;
  const char* shown;
};
class FullStop : public ::testing::TestWithParam<FullStopCase> {};

// The last character's code decides, not whether it is punctuation: "/" follows "." in the
// character table and gets a full stop, "-" comes just before it and gets none. An empty text has
// no last character and stays empty.
TEST_P(FullStop, AddedOnlyAfterACharacterAboveTheFullStop) {
  EXPECT_EQ(WithFullStop(QString::fromUtf8(GetParam().message)), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FullStop,
    ::testing::Values(FullStopCase{"Floating point division by zero", "Floating point division by zero."},
                      FullStopCase{"Unknown picture file extension (.)", "Unknown picture file extension (.)"},
                      FullStopCase{"JPEG error #53", "JPEG error #53."},  // a digit
                      FullStopCase{"Bitmap image is not valid.", "Bitmap image is not valid."},
                      FullStopCase{"Done!", "Done!"}, FullStopCase{"a,", "a,"},  // "!" and "," are below "."
                      FullStopCase{"trailing space ", "trailing space "}, FullStopCase{"slash/", "slash/."},
                      FullStopCase{"colon:", "colon:."},  // ":" is above "."
                      FullStopCase{"minus-", "minus-"},   // "-" is just below "."
                      FullStopCase{"썸네일", "썸네일."}, FullStopCase{"", ""}),
    [](const auto& info) {
      // Test names must be unique and not empty. The message without text is picked out first, so
      // a name of "Empty" can then only come from the Hangul message.
      const std::string name = test::CaseName(info.param.message);
      return *info.param.message == '\0' ? std::string("NoText") : name == "Empty" ? std::string("Hangul") : name;
    });

struct TitleCase {
  const char* executable;
  const char* title;
};
class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, FileNameUpToItsFirstDotWithTheRestLowerCased) {
  EXPECT_EQ(ApplicationTitle(QString::fromUtf8(GetParam().executable)), QString::fromUtf8(GetParam().title));
}

// The folder is dropped before the first dot is sought, so the dot in "/a.b/" does not count.
// "VELMORA.EXE" is cut to "VELMORA" and becomes "Velmora"; the first letter keeps its case, as
// "velmora" shows. A name that starts with a dot leaves an empty title.
INSTANTIATE_TEST_SUITE_P(Executables, Title,
                         ::testing::Values(TitleCase{"/usr/local/bin/velmora", "velmora"},
                                           TitleCase{"velmora", "velmora"}, TitleCase{"/opt/VELMORA.EXE", "Velmora"},
                                           TitleCase{"/a.b/Velmora.Tool.exe", "Velmora"},
                                           TitleCase{"/opt/thumbViewer", "thumbviewer"}, TitleCase{"/opt/.hidden", ""},
                                           TitleCase{"/opt/x", "x"}, TitleCase{"/opt/ÉCLAIR", "Éclair"}),
                         [](const auto& info) { return test::CaseName(info.param.executable); });

TEST(ErrorBox, ShowsTheMessageWithTheRuleTitleErrorIconAndOneOkButton) {
  const auto boxes = test::CatchErrorBoxes([] { ShowErrorBox(nullptr, msg::kFloatDivisionByZero); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Floating point division by zero."));
  EXPECT_EQ(boxes[0].title, ApplicationTitle(QCoreApplication::applicationFilePath()));
  // Without this, the line above would also pass if both titles were empty.
  EXPECT_FALSE(boxes[0].title.isEmpty());
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST(ErrorBox, ShowsATextInUtf8AsItIs) {
  const auto boxes = test::CatchErrorBoxes([] { ShowErrorBox(nullptr, "Cannot open file \"/tmp/썸네일.png\". Gone"); });
  ASSERT_EQ(boxes.size(), 1u);
  // The full stop inside the text does not matter; the last character is the "e" of "Gone", so one
  // is added.
  EXPECT_EQ(boxes[0].text, QStringLiteral("Cannot open file \"/tmp/썸네일.png\". Gone."));
}

}  // namespace
}  // namespace velmora::app
