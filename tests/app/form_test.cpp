/*
 * Drives the main window as a user would, with its button, slider, keys, mouse and dropped files,
 * and checks what it shows. The Form fixture gives the window a scripted file dialog, and Press
 * clicks the button and waits, since a comparison runs beside the interface. Some tests let the
 * real engine write thumbnails to a temporary folder; others put StandInMaker in its place to
 * choose each routine's outcome or hold it back. The last tests follow a finished comparison into
 * the comparison window.
 */
#include "uMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <set>

#include "compare_texts.h"
#include "compare_window.h"
#include "error_box.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "picture_view.h"
#include "support/test_support.h"
#include "thumbnail_pane.h"
#include "track_bar.h"
#include "window_fixtures.h"

namespace velmora::app {
namespace {

namespace msg = graphics::msg;

// A stand-in for one thumbnail: the path of the file it "wrote", or an empty path for none;
// a PictureError stands for a picture that could not be read.
using StandIn = std::function<std::string(const std::string& sourcePicture, int thumbSize)>;

// The engine played by two stand-ins, one per thumbnail, in the engine's order: the stretched
// one runs only when the window, told of the smooth one, lets the work go on.
ThumbnailMaker StandInMaker(StandIn smooth, StandIn stretched) {
  return [smooth, stretched](const std::string& source, int size, const thumbnail::ThumbnailWritten& written) {
    thumbnail::ThumbnailPair pair;
    const auto run = [&](const StandIn& standIn, thumbnail::ThumbnailResult& result) {
      try {
        result.written = standIn(source, size);
        // An empty path becomes a failure of its own kind here, with no message; the window has to
        // find the text for it.
        if (result.written.empty()) {
          result.failure = thumbnail::ThumbnailFailure{thumbnail::ThumbnailFailure::Kind::NotWritten, "", "", ""};
        }
      } catch (const graphics::PictureError& e) {
        // Only a PictureError is turned into a result; its text travels in the failure and ends up
        // in the error box. The written path stays empty, as the assignment was never reached.
        result.failure =
            thumbnail::ThumbnailFailure{thumbnail::ThumbnailFailure::Kind::Unreadable, source, "", e.what()};
      }
    };
    run(smooth, pair.smooth);
    // The order matters: the window is told first, even of a failure, and only then is the failure
    // looked at. A false answer from the window also ends the work, which covers a file that was
    // written but that the window could not load.
    if (!written(thumbnail::ThumbnailMethod::Smooth, pair.smooth) || pair.smooth.failure) return pair;
    run(stretched, pair.stretched);
    // The answer is not used, as no work follows that it could stop.
    written(thumbnail::ThumbnailMethod::Stretched, pair.stretched);
    return pair;
  };
}

// Shared ground of the window tests: a new form, dialog and folder for each test. Derived fixtures
// add a table of cases to it.
class Form : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture does not delete the dialog; it keeps the pointer to set the answer and to read
    // how often the dialog was run.
    dialog = new test::ScriptedDialog;
    form.ReplaceOpenPictureDialog(dialog);
  }

  // Presses the button with `source` chosen in the dialog and waits until the comparison
  // has ended; returns the error boxes shown.
  std::vector<test::ShownBox> Press(const std::string& source) {
    dialog->chosen = QString::fromStdString(source);
    // The wait belongs inside the catch: click returns while the work still runs, and a box for a
    // failure appears later. The wait's own result is dropped, so a comparison that hangs shows up
    // in the checks that follow.
    return test::CatchErrorBoxes([this] {
      form.Button1->click();
      test::WaitUntil([this] { return !form.Comparing(); });
    });
  }

  // A sorted set of names, so that two listings can be compared whole, whatever order the folder
  // gives them in.
  std::set<std::string> FilesInFolder() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.insert(entry.path().filename());
    return names;
  }

  // The colour where nothing is drawn, used to tell that a view leaves part of its place free.
  QColor Background() const { return form.palette().color(QPalette::Window); }

  TForm40 form;
  test::ScriptedDialog* dialog = nullptr;
  test::TempDir dir;
};

TEST_F(Form, StartsAtTwoHundredWithEmptyViewsInAFixedClientAreaOf474By316) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Velmora"));
  EXPECT_EQ(form.size(), QSize(474, 316));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(form.minimumSize(), QSize(474, 316));
  EXPECT_EQ(form.maximumSize(), QSize(474, 316));
  const Qt::WindowFlags flags = form.windowFlags();
  // The mask separates the kind of window from the hint bits, which are tested one by one below.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  EXPECT_EQ(form.trbSize->value(), 200);
  EXPECT_EQ(form.lblSize->text(), QStringLiteral("200"));
  EXPECT_TRUE(form.Image1->Picture().isNull());
  EXPECT_TRUE(form.Image2->Picture().isNull());
  const QImage shown = form.grab().toImage();
  // The middle of both views and the last pixel of the right one: a view 220 wide covers offsets 0
  // to 219. With no picture loaded, the window's colour must show there.
  for (const QPoint& p : {QPoint(16 + 110, 82 + 110), QPoint(241 + 110, 82 + 110), QPoint(241 + 219, 82 + 219)}) {
    EXPECT_EQ(QColor(shown.pixel(p)), Background()) << p.x() << "," << p.y();
  }
}

TEST_F(Form, SliderRunsFromFiftyToTwoHundredTwentyWithTicksBelowEveryTen) {
  EXPECT_EQ(form.trbSize->orientation(), Qt::Horizontal);
  EXPECT_EQ(form.trbSize->minimum(), 50);
  EXPECT_EQ(form.trbSize->maximum(), 220);
  EXPECT_EQ(form.trbSize->singleStep(), 1);
  EXPECT_EQ(form.trbSize->pageStep(), 10);
  EXPECT_EQ(form.trbSize->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(form.trbSize->tickInterval(), 10);
  // With tracking on, the value changes during a drag and not just at its end; the read-out needs
  // that to follow the thumb.
  EXPECT_TRUE(form.trbSize->hasTracking());
}

struct ControlCase {
  const char* name;
  QRect geometry;  // labels: width and height 0, they size themselves to their text
  const char* text;
};
class Control : public Form, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Control, StandsAtItsPlaceWithItsCaption) {
  const ControlCase& c = GetParam();
  // Looks the control up by its object name, so the names in the table must match those set on the
  // widgets.
  auto* widget = form.findChild<QWidget*>(QString::fromUtf8(c.name));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->pos(), c.geometry.topLeft());
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
    EXPECT_GE(label->width(), label->sizeHint().width());  // sized to its text, never clipped
  } else {
    // Views, button and slider have a fixed size; for labels the zeros in the table are not
    // compared.
    EXPECT_EQ(widget->size(), c.geometry.size());
  }
  // The views and the slider have no caption, so their empty text in the table is not checked.
  if (auto* button = qobject_cast<QPushButton*>(widget)) EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Controls, Control,
                         ::testing::Values(ControlCase{"Image1", QRect(241, 82, 220, 220), ""},
                                           ControlCase{"Image2", QRect(16, 82, 220, 220), ""},
                                           ControlCase{"Label1", QRect(16, 60, 0, 0), "StretchDraw"},
                                           ControlCase{"Label2", QRect(241, 60, 0, 0), "ScaleImage"},
                                           ControlCase{"lblSize", QRect(383, 20, 0, 0), "200"},
                                           ControlCase{"Label4", QRect(126, 20, 0, 0), "썸네일 크기:"},
                                           ControlCase{"Button1", QRect(16, 15, 75, 25), "썸네일!"},
                                           ControlCase{"trbSize", QRect(195, 15, 182, 25), ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form, TextsAreElevenPixelsHighAndTheViewCaptionsThirteenAndBold) {
  // Sizes in pixels, so the text fits the fixed layout; pixelSize would give -1 for a font set in
  // points.
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(form.Button1->font().pixelSize(), 11);
  EXPECT_EQ(form.Label4->font().pixelSize(), 11);
  for (const QLabel* caption : {form.Label1, form.Label2}) {
    EXPECT_EQ(caption->font().pixelSize(), 13);
    EXPECT_TRUE(caption->font().bold());
  }
  EXPECT_FALSE(form.Label4->font().bold());
}

TEST_F(Form, Button1IsTheDefaultButtonAndTabGoesFromItToTheSlider) {
  EXPECT_TRUE(form.Button1->isDefault());
  // Checked twice: here as the chain is set up, and below by a real Tab key.
  EXPECT_EQ(form.Button1->nextInFocusChain(), form.trbSize);
  form.show();
  form.activateWindow();
  // Until the window is active, QApplication has no focus widget and the key below would have no
  // target.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.Button1->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.trbSize);
}

struct KeyCase {
  Qt::Key key;
  int start;
  int position;
};
class SliderKey : public Form, public ::testing::WithParamInterface<KeyCase> {};

// The key goes straight to the slider, so the form need not be shown. Up and PageUp raise the
// value, and the label is measured again because its text can change width.
TEST_P(SliderKey, MovesTheSliderAndTheReadOutFollows) {
  form.trbSize->setValue(GetParam().start);
  QTest::keyClick(form.trbSize, GetParam().key);
  EXPECT_EQ(form.trbSize->value(), GetParam().position);
  EXPECT_EQ(form.lblSize->text(), QString::number(GetParam().position));
  EXPECT_GE(form.lblSize->width(), form.lblSize->sizeHint().width());
}

// The last four cases meet the ends of the range: 215 plus a page of 10 would be 225 and stops at
// 220, 55 minus 10 would be 45 and stops at 50, and a single step at either end does nothing.
INSTANTIATE_TEST_SUITE_P(Keys, SliderKey,
                         ::testing::Values(KeyCase{Qt::Key_Right, 200, 201}, KeyCase{Qt::Key_Left, 200, 199},
                                           KeyCase{Qt::Key_Up, 200, 201}, KeyCase{Qt::Key_Down, 200, 199},
                                           KeyCase{Qt::Key_PageUp, 200, 210}, KeyCase{Qt::Key_PageDown, 200, 190},
                                           KeyCase{Qt::Key_Home, 200, 50}, KeyCase{Qt::Key_End, 200, 220},
                                           KeyCase{Qt::Key_Right, 220, 220}, KeyCase{Qt::Key_Left, 50, 50},
                                           KeyCase{Qt::Key_PageUp, 215, 220}, KeyCase{Qt::Key_PageDown, 55, 50}),
                         [](const auto& info) {
                           // The start belongs in the name because Right, Left and the page keys
                           // each occur twice, and test names must differ.
                           return test::CaseName(QKeySequence(info.param.key).toString().toStdString()) + "_from_" +
                                  std::to_string(info.param.start);
                         });

struct ChannelCase {
  int side;  // -1 left of the thumb, +1 right of it
  int position;
};
class ChannelClick : public Form, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelClick, MovesTheSliderByAPage) {
  form.show();
  auto* slider = static_cast<TTrackBar*>(form.trbSize);
  const QRect thumb = slider->ThumbRect();
  // Six pixels beyond the thumb's edge, at its mid height, so the click meets the channel; the
  // check below makes sure the point is still on the slider.
  const QPoint target(GetParam().side < 0 ? thumb.left() - 6 : thumb.right() + 6, thumb.center().y());
  ASSERT_TRUE(slider->rect().contains(target));
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, target);
  // One page of 10 from the starting 200, so 190 or 210. A slider that jumped to the clicked point
  // would land elsewhere.
  EXPECT_EQ(slider->value(), GetParam().position);
  EXPECT_EQ(form.lblSize->text(), QString::number(GetParam().position));
}

INSTANTIATE_TEST_SUITE_P(Sides, ChannelClick, ::testing::Values(ChannelCase{-1, 190}, ChannelCase{+1, 210}),
                         [](const auto& info) { return std::string(info.param.side < 0 ? "Left" : "Right"); });

// Sends one mouse event at once, without the event queue. `button` is the one that caused the
// event and `held` those down after it: a move has no button but the left one held, a release has
// the left one and none held.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST_F(Form, DraggingTheThumbUpdatesTheReadOutAndATipAboveTheThumbAllTheWay) {
  form.show();
  auto* slider = static_cast<TTrackBar*>(form.trbSize);
  QPoint pos = slider->ThumbRect().center();
  SendMouse(slider, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
  ASSERT_TRUE(slider->isSliderDown());
  std::set<int> seen;
  for (int step = 0; step < 6; ++step) {
    // Six steps of 12 pixels to the left. Each must change the value, which the count of different
    // values checks after the loop.
    pos.rx() -= 12;
    SendMouse(slider, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(slider->isSliderDown());
    EXPECT_EQ(form.lblSize->text(), QString::number(slider->value()));
    const QLabel* tip = slider->PositionToolTip();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), QString::number(slider->value()));
    // The tip is placed in screen coordinates, so the thumb's rectangle is moved there before the
    // two are compared.
    const QRect thumb(slider->mapToGlobal(slider->ThumbRect().topLeft()), slider->ThumbRect().size());
    EXPECT_LE(tip->geometry().bottom(), thumb.top());
    // One pixel of play, since halving an odd width rounds.
    EXPECT_NEAR(tip->geometry().center().x(), thumb.center().x(), 1);
    seen.insert(slider->value());
  }
  EXPECT_EQ(seen.size(), 6u);
  // The set is sorted, so its last element is the largest value seen; if that is below 200, all of
  // them are.
  EXPECT_LT(*seen.rbegin(), 200);
  SendMouse(slider, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(slider->PositionToolTip()->isVisible());
  EXPECT_EQ(form.lblSize->text(), QString::number(slider->value()));
}

struct EnterCase {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int executions;
};
// Whether the button was clicked is read from how often the dialog was run. The keypad's Enter
// arrives with a modifier of its own, which must not count as Shift, Ctrl or Alt.
class EnterOnSlider : public Form, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterOnSlider, ClicksTheButtonWithoutShiftCtrlOrAlt) {
  form.show();
  form.trbSize->setFocus();
  dialog->chosen.reset();  // the user cancels the dialog that opens
  QTest::keyClick(form.trbSize, GetParam().key, GetParam().modifiers);
  EXPECT_EQ(dialog->executions, GetParam().executions);
  // Enter must not move the slider as well, as other keys do.
  EXPECT_EQ(form.trbSize->value(), 200);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterOnSlider,
    ::testing::Values(EnterCase{Qt::Key_Return, Qt::NoModifier, 1}, EnterCase{Qt::Key_Enter, Qt::KeypadModifier, 1},
                      EnterCase{Qt::Key_Return, Qt::ShiftModifier, 0},
                      EnterCase{Qt::Key_Return, Qt::ControlModifier, 0}, EnterCase{Qt::Key_Return, Qt::AltModifier, 0}),
    [](const auto& info) {
      return test::CaseName(QKeySequence(info.param.key | info.param.modifiers).toString().toStdString());
    });

TEST_F(Form, ALandscapePictureGivesViewsOfItsThumbnailsAtTheirCorners) {
  const std::string source = dir.File("landscape.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  EXPECT_TRUE(Press(source).empty());
  const QImage smooth = test::ReadPng(dir.File("thumb_landscape.png"));
  const QImage stretched = test::ReadPng(dir.File("thumb1_landscape.png"));
  EXPECT_EQ(smooth.width(), 200);
  EXPECT_LT(smooth.height(), 200);
  EXPECT_EQ(stretched.width(), 200);
  EXPECT_LT(stretched.height(), 200);
  EXPECT_NE(smooth, stretched);  // so a swap of the views would show
  EXPECT_EQ(form.Image1->Picture(), smooth);
  EXPECT_EQ(form.Image2->Picture(), stretched);
  // Each view keeps its top left corner and takes the size of its picture, so a 200 wide thumbnail
  // does not fill the 220 by 220 place.
  EXPECT_EQ(form.Image1->geometry(), QRect(QPoint(241, 82), smooth.size()));
  EXPECT_EQ(form.Image2->geometry(), QRect(QPoint(16, 82), stretched.size()));
  EXPECT_EQ(dialog->executions, 1);

  // A smaller size on the next press shrinks both views; the window shows through.
  form.trbSize->setValue(100);
  EXPECT_TRUE(Press(source).empty());
  EXPECT_EQ(form.Image1->geometry(), QRect(QPoint(241, 82), test::ReadPng(dir.File("thumb_landscape.png")).size()));
  EXPECT_EQ(form.Image2->geometry(), QRect(QPoint(16, 82), test::ReadPng(dir.File("thumb1_landscape.png")).size()));
  EXPECT_EQ(form.Image1->width(), 100);
  EXPECT_EQ(form.Image2->width(), 100);
  const QImage shown = form.grab().toImage();
  // The point 150 to the right and 20 down lay inside the earlier 200 wide picture but is outside
  // the 100 wide one, so this also shows that the old picture was wiped away.
  EXPECT_EQ(QColor(shown.pixel(241 + 150, 82 + 20)), Background());
  EXPECT_EQ(QColor(shown.pixel(16 + 150, 82 + 20)), Background());
  // The picture's first pixel stands at the view's corner, so it is drawn from there and not
  // centred.
  EXPECT_EQ(shown.pixel(241, 82), form.Image1->Picture().pixel(0, 0));
}

TEST_F(Form, AnUpperCaseJpgExtensionWorksAndTheViewsReadThePngThumbnails) {
  const std::string source = dir.File("PHOTO.JPG");
  // Both parts of the colour fit in a byte: x * 255 / 320 reaches 254 at x = 319, and y reaches
  // 239.
  test::WriteJpeg(source, 320, 240, [](int x, int y) { return std::uint32_t(x * 255 / 320) << 16 | std::uint32_t(y); });
  EXPECT_TRUE(Press(source).empty());
  EXPECT_EQ(form.Image1->Picture(), test::ReadPng(dir.File("thumb_PHOTO.png")));
  EXPECT_EQ(form.Image2->Picture(), test::ReadPng(dir.File("thumb1_PHOTO.png")));
  EXPECT_EQ(form.Image1->width(), 200);
  // 320 by 240 at size 200 keeps its proportions: 240 * 200 / 320 = 150.
  EXPECT_EQ(form.Image1->height(), 150);
}

TEST_F(Form, AJpegNamedDotJpegEndsInTheErrorBoxWritingNothingAndKeepingTheViews) {
  const std::string earlier = dir.File("earlier.png");
  test::WritePng(earlier, 120, 90, test::FineColumns);
  // A good comparison first, so the views hold pictures that the failure could wrongly clear.
  ASSERT_TRUE(Press(earlier).empty());
  const QImage smoothBefore = form.Image1->Picture(), stretchedBefore = form.Image2->Picture();
  const std::string source = dir.File("photo.jpeg");
  test::WriteJpeg(source, 64, 48, test::FineColumns);
  // Listed after the source was written and with the earlier thumbnails in place, so any new name
  // in the later listing would come from the failed run.
  const std::set<std::string> filesBefore = FilesInFolder();

  const auto boxes = Press(source);
  ASSERT_EQ(boxes.size(), 1u);
  // The text ends in ")", which comes before "." in the character table, so the box adds no full
  // stop.
  EXPECT_EQ(boxes[0].text, QStringLiteral("Unknown picture file extension (.)"));
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(FilesInFolder(), filesBefore);
  EXPECT_EQ(form.Image1->Picture(), smoothBefore);
  EXPECT_EQ(form.Image2->Picture(), stretchedBefore);

  // The window goes on working after the box.
  form.trbSize->setValue(60);
  EXPECT_TRUE(Press(earlier).empty());
  // A width of 60 can only come from a new comparison, as the earlier one was made at 200.
  EXPECT_EQ(form.Image1->width(), 60);
}

TEST_F(Form, CancellingTheDialogChangesNothing) {
  int calls = 0;
  const auto count = [&calls](const std::string&, int) {
    ++calls;
    return std::string();
  };
  form.ReplaceThumbnailMaker(StandInMaker(count, count));
  dialog->chosen.reset();
  EXPECT_TRUE(test::CatchErrorBoxes([this] { form.Button1->click(); }).empty());
  EXPECT_EQ(dialog->executions, 1);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(form.Image1->Picture().isNull());
}

// Each routine's outcome, by stand-ins: the path of a good thumbnail, of a damaged file,
// an empty path (nothing written or the save failed) or an exception.
enum class Outcome { Good, Garbage, Truncated, Empty, Throws };
std::string OutcomeName(Outcome outcome) {
  // The names are picked by the enumerator's number, so this list must keep the order of Outcome.
  static const char* const kNames[] = {"Good", "Garbage", "Truncated", "Empty", "Throws"};
  return kNames[static_cast<int>(outcome)];
}

// One pair of outcomes and what must be left behind: the message, whether the first view changed,
// and whether the second routine was started at all.
struct FailureCase {
  Outcome scale;
  Outcome stretch;
  const char* shown;  // the box's text
  bool smoothReplaced;
  bool stretchCalled;
};
class HandlerFailure : public Form, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HandlerFailure, EndsTheHandlerThereAndKeepsTheViewsNotYetReached) {
  const FailureCase& c = GetParam();
  test::WritePng(dir.File("old.png"), 30, 20, test::FineColumns);
  test::WritePng(dir.File("new.png"), 40, 10, [](int x, int) { return std::uint32_t(x) * 0x010203; });
  // Two kinds of damage: this file fails at its very first bytes, the next one starts as a PNG and
  // then breaks off, and the two give different messages.
  test::WriteBytes(dir.File("garbage.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
  test::WriteBytes(dir.File("truncated.png"), test::PngEndingAfterHeader());
  // Both views start with the same old picture, 30 by 20, which cannot be mistaken for the new one
  // of 40 by 10.
  form.Image1->LoadFromFile(dir.File("old.png"));
  form.Image2->LoadFromFile(dir.File("old.png"));
  const QImage old = form.Image1->Picture();

  int stretchCalls = 0;
  const auto standIn = [this](Outcome outcome) -> std::string {
    switch (outcome) {
      case Outcome::Good: return dir.File("new.png");
      case Outcome::Garbage: return dir.File("garbage.png");
      case Outcome::Truncated: return dir.File("truncated.png");
      case Outcome::Empty: return {};
      case Outcome::Throws: throw graphics::PictureError(msg::kFloatDivisionByZero);
    }
    // Not reached for the five outcomes above, which return or throw; it gives the function a
    // result for any other value.
    return {};
  };
  // The captures by reference hold because Press waits for the comparison to end while these
  // locals still live.
  form.ReplaceThumbnailMaker(StandInMaker([&](const std::string&, int) { return standIn(c.scale); },
                                          [&](const std::string&, int) {
                                            ++stretchCalls;
                                            return standIn(c.stretch);
                                          }));

  const auto boxes = Press(dir.File("source.png"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.shown));
  EXPECT_EQ(form.Image1->Picture(), c.smoothReplaced ? test::ReadPng(dir.File("new.png")) : old);
  // Each case fails somewhere, at the second thumbnail at the latest, so the second view keeps its
  // old picture throughout.
  EXPECT_EQ(form.Image2->Picture(), old);
  EXPECT_EQ(stretchCalls, c.stretchCalled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HandlerFailure,
    ::testing::Values(
        FailureCase{Outcome::Empty, Outcome::Good, "Unknown picture file extension (.)", false, false},
        FailureCase{Outcome::Good, Outcome::Empty, "Unknown picture file extension (.)", true, true},
        FailureCase{Outcome::Garbage, Outcome::Good,
                    "The file being read is not a valid \"Portable Network Graphics\" image because it contains an "
                    "invalid header. This file may be corrupted, try obtaining it again.",
                    false, false},
        FailureCase{Outcome::Truncated, Outcome::Good, msg::kPngUnexpectedEnd, false, false},
        FailureCase{Outcome::Good, Outcome::Garbage,
                    "The file being read is not a valid \"Portable Network Graphics\" image because it contains an "
                    "invalid header. This file may be corrupted, try obtaining it again.",
                    true, true},
        FailureCase{Outcome::Throws, Outcome::Good, "Floating point division by zero.", false, false},
        FailureCase{Outcome::Good, Outcome::Throws, "Floating point division by zero.", true, true}),
    [](const auto& info) {
      return "Smooth" + OutcomeName(info.param.scale) + "_Stretched" + OutcomeName(info.param.stretch);
    });

// Sends a drag of urls onto the form and drops it; returns whether the form accepted it.
bool DropOn(QWidget& target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at(200, 200);
  // The events are sent directly and handled before sendEvent returns, so the local data outlives
  // their use.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  // As in a real drag, a target that refused the enter gets no drop.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  return drop.isAccepted();
}

TEST_F(Form, DroppingOnePictureComparesItWithoutTheDialog) {
  const std::string source = dir.File("dropped.png");
  test::WritePng(source, 300, 100, test::FineColumns);
  ASSERT_TRUE(DropOn(form, {QUrl::fromLocalFile(QString::fromStdString(source))}));
  // The second view is filled last, so once it has a picture the first one is ready too.
  ASSERT_TRUE(test::WaitUntil([this] { return !form.Image2->Picture().isNull(); }));
  EXPECT_EQ(form.Image1->Picture(), test::ReadPng(dir.File("thumb_dropped.png")));
  EXPECT_EQ(form.Image2->Picture(), test::ReadPng(dir.File("thumb1_dropped.png")));
  EXPECT_EQ(dialog->executions, 0);
}

TEST_F(Form, DroppingSeveralFilesOrARemoteOneIsRefused) {
  // Neither file exists, so the refusal must come from the number and kind of the addresses, not
  // from trying to read them.
  const QUrl a = QUrl::fromLocalFile(QString::fromStdString(dir.File("a.png")));
  const QUrl b = QUrl::fromLocalFile(QString::fromStdString(dir.File("b.png")));
  EXPECT_FALSE(DropOn(form, {a, b}));
  EXPECT_FALSE(DropOn(form, {QUrl(QStringLiteral("https://example.org/a.png"))}));
  EXPECT_FALSE(DropOn(form, {}));
}

TEST_F(Form, ADroppedFileThatFailsShowsTheErrorBox) {
  const std::string source = dir.File("dropped.jpeg");
  test::WriteJpeg(source, 16, 16, test::FineColumns);
  const auto boxes = test::CatchErrorBoxes([&] {
    ASSERT_TRUE(DropOn(form, {QUrl::fromLocalFile(QString::fromStdString(source))}));
    // Two waits are needed: no box is open before the work has failed either, so waiting only for
    // its absence would end at once.
    test::WaitUntil([] { return QApplication::activeModalWidget() != nullptr; });
    test::WaitUntil([] { return QApplication::activeModalWidget() == nullptr; });
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Unknown picture file extension (.)"));
}

// A stand-in routine that writes nothing until the test lets it go, so that the test can
// look at the window while the work runs.
class HeldRoutine {
 public:
  // Members are set up in the order they are declared, so release_ must stay declared before
  // released_, which takes its future from it.
  explicit HeldRoutine(std::string result) : result_(std::move(result)), released_(release_.get_future().share()) {}
  StandIn Routine() {
    return [this](const std::string&, int) {
      // Counted before the wait, so a count of 1 tells the test that the routine has started and
      // is being held.
      ++calls_;
      // A shared future can be waited on again: after the release, a further call passes straight
      // through.
      released_.wait();
      return result_;
    };
  }
  int Calls() const { return calls_; }
  // Call it once only; a second set_value on the same promise throws. Without any call, the work
  // waits forever.
  void Release() { release_.set_value(); }

 private:
  std::string result_;
  std::promise<void> release_;
  std::shared_future<void> released_;
  // Raised by the thread that does the work and read by the test, hence atomic.
  std::atomic<int> calls_ = 0;
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False lets the event go on to the widget, so counting does not stop it from painting.
    return false;
  }
  int paints = 0;
};

TEST_F(Form, WhileTheRoutinesRunTheWindowRepaintsWithTheControlsDisabledAndABusyPointer) {
  test::WritePng(dir.File("smooth.png"), 40, 30, test::FineColumns);
  test::WritePng(dir.File("stretched.png"), 40, 30, [](int x, int) { return std::uint32_t(x) * 0x030201; });
  HeldRoutine smooth(dir.File("smooth.png")), stretched(dir.File("stretched.png"));
  form.ReplaceThumbnailMaker(StandInMaker(smooth.Routine(), stretched.Routine()));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  dialog->chosen = QString::fromStdString(dir.File("source.png"));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Disabling the button takes the focus away from it; this sets the state that must be back at
  // the end.
  form.Button1->setFocus();

  form.Button1->click();
  ASSERT_TRUE(test::WaitUntil([&] { return smooth.Calls() == 1; }));
  EXPECT_TRUE(form.Comparing());
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_FALSE(form.trbSize->isEnabled());
  EXPECT_EQ(form.cursor().shape(), Qt::BusyCursor);
  // Installed once the work is being held, so earlier paints do not count; the update below then
  // needs a running event loop to be answered.
  PaintCounter counter(&form);
  form.update();
  EXPECT_TRUE(test::WaitUntil([&] { return counter.paints > 0; }));  // the window repaints meanwhile

  // What the user does meanwhile is dropped, not done afterwards.
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QTest::keyClick(&form, Qt::Key_Return);
  QTest::keyClick(form.trbSize, Qt::Key_Right);
  // Right would have made it 201.
  EXPECT_EQ(form.trbSize->value(), 200);

  // The smooth thumbnail is shown before the stretched routine runs.
  smooth.Release();
  // The second routine starts only after the window has answered for the first thumbnail, so at
  // this moment the first view must already be filled and the second still empty.
  ASSERT_TRUE(test::WaitUntil([&] { return stretched.Calls() == 1; }));
  EXPECT_EQ(form.Image1->Picture(), test::ReadPng(dir.File("smooth.png")));
  EXPECT_TRUE(form.Image2->Picture().isNull());
  EXPECT_TRUE(form.Comparing());

  stretched.Release();
  ASSERT_TRUE(test::WaitUntil([&] { return !form.Comparing(); }));
  EXPECT_EQ(form.Image2->Picture(), test::ReadPng(dir.File("stretched.png")));
  EXPECT_TRUE(form.Button1->isEnabled());
  EXPECT_TRUE(form.trbSize->isEnabled());
  EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(form.focusWidget(), form.Button1);  // as before the press
  QTest::qWait(50);                             // anything replayed would run now
  // The click and the Return key pressed meanwhile would each have opened the dialog again.
  EXPECT_EQ(dialog->executions, 1);
  EXPECT_EQ(smooth.Calls(), 1);
}

// Notes whether the form's controls are enabled at the moment an error box is shown.
class ControlsWhenABoxShows : public QObject {
 public:
  // Watches the whole application, because the box does not exist yet when this object is made.
  explicit ControlsWhenABoxShows(const TForm40& form) : form_(form) { qApp->installEventFilter(this); }
  ~ControlsWhenABoxShows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only the first box shown is noted; once `enabled` holds a value, later ones leave it as it
    // is.
    if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched) != nullptr && !enabled) {
      enabled = form_.Button1->isEnabled() && form_.trbSize->isEnabled();
    }
    return false;
  }
  // Empty until a box has been shown, which the test tells apart from controls that were disabled.
  std::optional<bool> enabled;

 private:
  const TForm40& form_;
};

TEST_F(Form, AFailureWhileBusyGivesTheControlsBackBeforeTheErrorBox) {
  form.ReplaceThumbnailMaker(StandInMaker([](const std::string&, int) { return std::string(); },
                                          [](const std::string&, int) { return std::string(); }));
  ControlsWhenABoxShows controls(form);
  ASSERT_EQ(Press(dir.File("source.png")).size(), 1u);
  ASSERT_TRUE(controls.enabled.has_value());
  EXPECT_TRUE(*controls.enabled);
}

TEST_F(Form, ADropWhileBusyIsRefused) {
  // An empty result, so the comparison ends in an error box once released; the release below is
  // therefore wrapped in CatchErrorBoxes.
  HeldRoutine smooth(std::string{});
  form.ReplaceThumbnailMaker(StandInMaker(smooth.Routine(), [](const std::string&, int) { return std::string(); }));
  dialog->chosen = QString::fromStdString(dir.File("source.png"));
  form.Button1->click();
  ASSERT_TRUE(test::WaitUntil([&] { return smooth.Calls() == 1; }));
  EXPECT_FALSE(DropOn(form, {QUrl::fromLocalFile(QString::fromStdString(dir.File("other.png")))}));
  test::CatchErrorBoxes([&] {
    smooth.Release();
    test::WaitUntil([this] { return !form.Comparing(); });
  });
  // Still one call after the work has ended, so the refused drop was not kept for later.
  EXPECT_EQ(smooth.Calls(), 1);
}

// Sends a double-click to a widget, as the mouse does.
void DoubleClick(QWidget* widget) {
  const QPoint at(5, 5);
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(Form, ADoubleClickOnAViewOrCtrlEOpensTheComparisonWindowOfTheLastComparison) {
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  DoubleClick(form.Image2);
  QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
  // Neither way may create the window while there is nothing to put in it.
  EXPECT_EQ(form.CompareWindowIfOpened(), nullptr);  // nothing compared yet
  // The views say how to open it from the start; the layout is the same.
  for (TImage* view : {form.Image1, form.Image2}) EXPECT_EQ(view->toolTip(), QString::fromUtf8(text::kViewToolTip));

  const std::string source = dir.File("wide.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  ASSERT_TRUE(Press(source).empty());
  for (TImage* view : {form.Image1, form.Image2}) EXPECT_EQ(view->toolTip(), QString::fromUtf8(text::kViewToolTip));
  ASSERT_TRUE(form.LastComparison().has_value());
  EXPECT_EQ(form.LastComparison()->thumbSize, 200);

  DoubleClick(form.Image2);
  CompareWindow* window = form.CompareWindowIfOpened();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // A window of its own, not a child drawn inside the main one.
  EXPECT_TRUE(window->isWindow());
  // Its files are read off the interface thread.
  ASSERT_TRUE(test::WaitUntil([window] { return !window->MeasuringFigures(); }));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("wide.png — 300×200 — 200 px — Velmora"));
  EXPECT_EQ(form.geometry().size(), QSize(474, 316));  // the main window is as it was

  window->close();
  // The comparison window had the focus; the main window must be active again to get the shortcut.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
  // The same pointer as before: closing hides the window, and opening it again reuses it.
  EXPECT_EQ(form.CompareWindowIfOpened(), window);
  EXPECT_TRUE(window->isVisible());
  DoubleClick(form.Image1);
  EXPECT_TRUE(window->isVisible());

  // A later comparison while it is open follows there.
  form.trbSize->setValue(120);
  // Another shape and another size, so no part of the title could be left over from the first
  // picture.
  const std::string other = dir.File("other.png");
  test::WritePng(other, 100, 300, test::FineColumns);
  ASSERT_TRUE(Press(other).empty());
  // No double-click this time: the press alone must hand the new comparison to the open window.
  ASSERT_TRUE(test::WaitUntil([window] { return !window->MeasuringFigures(); }));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("other.png — 100×300 — 120 px — Velmora"));
  EXPECT_EQ(window->SmoothPane()->View()->Picture(), test::ReadPng(dir.File("thumb_other.png")));
  EXPECT_EQ(window->StretchedPane()->View()->Picture(), test::ReadPng(dir.File("thumb1_other.png")));
}

// Before any comparison there is nothing to compare: Ctrl+E and a double-click on either
// view say so in a tip, and the window stays as it is.
TEST_F(Form, BeforeAnyComparisonCtrlEAndADoubleClickSayToCompareAPictureFirst) {
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const QImage before = form.grab().toImage();
  const QString tip = QString::fromUtf8(text::kCompareFirst).arg(QStringLiteral("\uC378\uB124\uC77C!"));
  // Checks the tip after one way of asking, with `how` naming that way in a failure. It hides the
  // tip and waits for it to go, so the next check cannot pass on the one left from before.
  const auto says = [&](const char* how) {
    EXPECT_TRUE(test::WaitUntil([] { return QToolTip::isVisible(); })) << how;
    EXPECT_EQ(QToolTip::text(), tip) << how;
    EXPECT_EQ(form.CompareWindowIfOpened(), nullptr) << how;
    QToolTip::hideText();
    test::WaitUntil([] { return !QToolTip::isVisible(); });
  };
  QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
  says("Ctrl+E");
  DoubleClick(form.Image1);
  says("a double-click on Image1");
  DoubleClick(form.Image2);
  says("a double-click on Image2");
  // Compared pixel by pixel with the picture taken before the first key, so a change to a view or
  // a control would show.
  EXPECT_EQ(form.grab().toImage(), before);
  EXPECT_EQ(form.geometry().size(), QSize(474, 316));
}

TEST_F(Form, AFailedComparisonKeepsTheLastGoodOneForTheComparisonWindow) {
  const std::string source = dir.File("good.png");
  test::WritePng(source, 300, 200, test::FineColumns);
  ASSERT_TRUE(Press(source).empty());
  const std::string bad = dir.File("bad.jpeg");
  test::WriteJpeg(bad, 16, 16, test::FineColumns);
  // One box confirms that the second comparison really failed, without which the checks below
  // would prove nothing.
  ASSERT_EQ(Press(bad).size(), 1u);
  ASSERT_TRUE(form.LastComparison().has_value());
  // Only a comparison that succeeds replaces the stored one, so the comparison window still has
  // files to show.
  EXPECT_EQ(form.LastComparison()->sourcePicture, QString::fromStdString(source));
}

}  // namespace
}  // namespace velmora::app
