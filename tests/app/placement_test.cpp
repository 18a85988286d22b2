// Where the comparison window opens: the placement rule on its own (a table of screens), the
// place remembered between runs, and, under a real window manager, the whole window on a
// laptop's screen and on a screen at scale factor 2 through a new user's first steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "compare_window.h"
#include "picture_view.h"
#include "shared_zoom.h"
#include "support/test_support.h"
#include "sweep_chart.h"
#include "sweep_pane.h"
#include "thumbnail_pane.h"
#include "uMain.h"
#include "window_fixtures.h"
#include "window_placement.h"
#include "window_placer.h"

namespace velmora::app {
namespace {

// ---- The rule -----------------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  PlacementRequest request;
  QRect expected;
  bool clearOfButton = true;  // false only where the screen leaves no room for that
};
class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, OnTheScreenBesideTheMainWindowAndClearOfItsButton) {
  const PlaceCase& c = GetParam();
  const QRect placed = PlaceWindow(c.request);
  EXPECT_EQ(placed, c.expected);
  const QSize minimum = c.request.minimumFrame.boundedTo(c.request.available.size());
  EXPECT_TRUE(c.request.available.contains(placed)) << "off the screen";
  EXPECT_GE(placed.width(), minimum.width());
  EXPECT_GE(placed.height(), minimum.height());
  if (c.clearOfButton) EXPECT_FALSE(placed.intersects(c.request.keepClear)) << "over the button";
}

// A laptop's 1366 x 768 with a 32 px panel at the bottom; the main window's frame 478 x 341
// at the top left, its button at (17, 41).
constexpr QRect kLaptop(0, 0, 1366, 736);
constexpr QRect kMainTopLeft(0, 0, 478, 341);
constexpr QRect kButtonTopLeft(17, 41, 75, 25);

PlacementRequest Request(QRect available, QRect main, QRect button, QSize preferred, QSize minimum,
                         std::optional<QRect> remembered = std::nullopt) {
  return {available, main, button, preferred, minimum, remembered};
}

INSTANTIATE_TEST_SUITE_P(Screens, Placement,
                         ::testing::Values(
                             // 1002 x 785 asked for: the room to the right is 884 wide, the screen 736 high.
                             PlaceCase{
                                 "LaptopRightOfTheMainWindowShrunk",
                                 Request(kLaptop, kMainTopLeft, kButtonTopLeft, QSize(1002, 785), QSize(770, 690)),
                                 QRect(482, 0, 884, 736)},
                             PlaceCase{"WideScreenWholeOnTheRight",
                                       Request(QRect(0, 0, 2560, 1400), QRect(100, 50, 478, 341),
                                               QRect(117, 91, 75, 25), QSize(1002, 785), QSize(770, 690)),
                                       QRect(582, 50, 1002, 785)},
                             PlaceCase{"MainWindowAtTheRightEdgeGoesLeft",
                                       Request(QRect(0, 0, 1920, 1040), QRect(1442, 200, 478, 341),
                                               QRect(1459, 241, 75, 25), QSize(1002, 785), QSize(770, 690)),
                                       QRect(436, 200, 1002, 785)},
                             PlaceCase{"MainWindowInTheMiddleGoesBelowWhenThatTakesItWhole",
                                       Request(QRect(0, 0, 1400, 1400), QRect(460, 0, 478, 341), QRect(477, 41, 75, 25),
                                               QSize(1002, 785), QSize(770, 690)),
                                       QRect(398, 345, 1002, 785)},
                             PlaceCase{"NoRoomBesideOverTheMainWindowButClearOfTheButton",
                                       Request(kLaptop, QRect(444, 200, 478, 341), QRect(461, 241, 75, 25),
                                               QSize(1002, 785), QSize(770, 690)),
                                       QRect(540, 0, 826, 736)},
                             PlaceCase{"RememberedPlaceHangingOffTheScreenComesBack",
                                       Request(kLaptop, kMainTopLeft, kButtonTopLeft, QSize(1002, 785), QSize(770, 690),
                                               QRect(900, 300, 870, 720)),
                                       QRect(496, 16, 870, 720)},
                             PlaceCase{"RememberedPlaceOverTheButtonIsNotUsed",
                                       Request(kLaptop, kMainTopLeft, kButtonTopLeft, QSize(1002, 785), QSize(770, 690),
                                               QRect(0, 0, 870, 720)),
                                       QRect(482, 0, 870, 720)},
                             PlaceCase{"ScreenSmallerThanTheMinimum",
                                       Request(QRect(0, 0, 800, 600), QRect(0, 0, 478, 341), QRect(17, 41, 75, 25),
                                               QSize(1002, 785), QSize(770, 690)),
                                       QRect(0, 0, 800, 600), false}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// ---- With the main window ----------------------------------------------------------------

// Where the window stands, for the report of each step.
std::string Describe(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class WithMainWindow : public ::testing::Test {
 protected:
  // The main window after a comparison, and its comparison window opened.
  CompareWindow* Open(TForm40& form) {
    auto* dialog = new test::ScriptedDialog;
    form.ReplaceOpenPictureDialog(dialog);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A window manager frames the window after it is mapped; placement reads that frame.
    test::WaitUntil([&form] { return FramedAsExpected(form); });
    dialog->chosen = QString::fromStdString(source);
    EXPECT_TRUE(test::CatchErrorBoxes([&form] {
                  form.Button1->click();
                  test::WaitUntil([&form] { return !form.Comparing(); });
                }).empty());
    form.OpenCompareWindow();
    CompareWindow* window = form.CompareWindowIfOpened();
    EXPECT_NE(window, nullptr);
    if (window == nullptr) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    test::WaitUntil([window] { return FramedAsExpected(*window); });
    return window;
  }

  // Under a window manager a window has a title bar; on the offscreen platform none.
  static bool FramedAsExpected(const QWidget& window) {
    return !UnderWindowManager() || ServerFrame(window).top() < window.geometry().top();
  }
  // The frame as the X server holds it: the inside, which Qt gives, grown by the borders the
  // window manager announces in _NET_FRAME_EXTENTS. Qt's own frameGeometry() is what the
  // window placed itself with; the test checks against the server's word instead.
  static QRect ServerFrame(const QWidget& window) {
    if (!UnderWindowManager()) return window.frameGeometry();
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
    xprop.waitForFinished();
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 4": left, right, top, bottom in device pixels.
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
    const QStringList numbers = out.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (numbers.size() != 4) return window.geometry();
    const qreal ratio = window.devicePixelRatioF();
    const auto logical = [&](int i) { return qRound(numbers[i].trimmed().toInt() / ratio); };
    return window.geometry().adjusted(-logical(0), -logical(2), logical(1), logical(3));
  }
  static bool UnderWindowManager() { return !qEnvironmentVariableIsEmpty("VELMORA_WINDOW_MANAGER"); }

  void SetUp() override {
    test::WritePng(source, 300, 200, test::FineColumns);
    QSettings(QSettings::UserScope, QStringLiteral("velmora"), QStringLiteral("velmora")).clear();
  }

  test::TempDir dir;
  std::string source = dir.File("wide.png");
};

// Run by app.placement_remembered, on an offscreen screen of 1920 x 1080.
TEST_F(WithMainWindow, TheNextRunOpensTheComparisonWindowWhereTheUserLeftItOnThatScreen) {
  if (QGuiApplication::primaryScreen()->availableGeometry().size() != QSize(1920, 1080) || UnderWindowManager()) {
    GTEST_SKIP() << "needs the offscreen screen of app.placement_remembered";
  }
  QRect left;  // the frame where the user left it
  QString key;
  {
    TForm40 form;
    CompareWindow* window = Open(form);
    ASSERT_NE(window, nullptr);
    const QRect placed = window->frameGeometry();
    window->setGeometry(600, 200, 1100, 800);  // as the user drags and resizes it
    left = window->frameGeometry();
    EXPECT_NE(left, placed);
    window->close();
    key = WindowPlacer::SettingsKey(window->screen());
  }
  EXPECT_EQ(QSettings(QSettings::UserScope, QStringLiteral("velmora"), QStringLiteral("velmora")).value(key).toRect(),
            left);
  TForm40 form;
  CompareWindow* window = Open(form);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->frameGeometry(), left);
}

// Run by app.placement_remembered too: a window manager that puts the new window elsewhere
// than asked, here over the main window's button, is overruled once the frame is known.
TEST_F(WithMainWindow, AWindowManagerPuttingItOverTheButtonIsOverruledOnce) {
  if (UnderWindowManager()) GTEST_SKIP() << "moves the window as a window manager would, offscreen";
  TForm40 form;
  auto* dialog = new test::ScriptedDialog;
  form.ReplaceOpenPictureDialog(dialog);
  form.move(100, 100);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  dialog->chosen = QString::fromStdString(source);
  form.Button1->click();
  ASSERT_TRUE(test::WaitUntil([&form] { return !form.Comparing(); }));
  const QRect button(form.Button1->mapToGlobal(QPoint(0, 0)), form.Button1->size());
  form.OpenCompareWindow();
  CompareWindow* window = form.CompareWindowIfOpened();
  ASSERT_NE(window, nullptr);
  const QRect planned = window->frameGeometry();
  EXPECT_FALSE(planned.intersects(button));
  window->move(button.topLeft() - QPoint(10, 10));  // where the window manager puts it
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_TRUE(test::WaitUntil([&] { return !window->frameGeometry().intersects(button); }))
      << Describe(window->frameGeometry());
  EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
  EXPECT_EQ(window->frameGeometry().size(), planned.size());
  // Once: a move by the user afterwards stands.
  window->move(button.topLeft());
  QTest::qWait(100);
  EXPECT_EQ(window->frameGeometry().topLeft(), button.topLeft());
}

// Run by the app.placement_* tests under Xvfb with openbox and fresh settings, on a laptop's
// 1366 x 768 and on 2880 x 1800 at scale factor 2, with the main window where openbox puts it
// (VELMORA_MAIN_WINDOW=placed) or in a corner (top-left, bottom-right). A new user's steps:
// open the comparison window, open "Across sizes" with Alt+A, tick "Show the reference",
// click a size in the chart; close it and open it again. After each the whole frame, title
// bar and status line included,
// lies on the screen, the main window's button shows, and the window has kept its size.
TEST_F(WithMainWindow, TheWholeComparisonWindowStaysOnTheScreenClearOfTheButtonThroughANewUsersSteps) {
  if (!UnderWindowManager()) GTEST_SKIP() << "needs a window manager (app.placement_laptop_*, app.placement_scaled_*)";
  const QString where = qEnvironmentVariable("VELMORA_MAIN_WINDOW", QStringLiteral("placed"));
  TForm40 form;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen->availableGeometry();
  // A position given before the window is shown is kept by the window manager.
  if (where == QStringLiteral("top-left")) form.move(available.topLeft());
  if (where == QStringLiteral("bottom-right")) {
    form.move(available.bottomRight() - QPoint(form.width() + 40, form.height() + 60));
  }
  CompareWindow* window = Open(form);
  ASSERT_NE(window, nullptr);
  const QString expected = qEnvironmentVariable("VELMORA_LOGICAL_SCREEN");  // "1366x768"
  EXPECT_EQ(QStringLiteral("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height()), expected);
  EXPECT_EQ(window->screen(), screen);

  const QRect mainFrame = ServerFrame(form);
  const QRect button(form.Button1->mapToGlobal(QPoint(0, 0)), form.Button1->size());
  // Room beside the main window for the window at its smallest: then it goes there.
  const QSize smallest = window->minimumSize() + (ServerFrame(*window).size() - window->size());
  const bool roomBeside = mainFrame.left() - available.left() >= smallest.width() + 4 ||
                          available.right() - mainFrame.right() >= smallest.width() + 4 ||
                          mainFrame.top() - available.top() >= smallest.height() + 4 ||
                          available.bottom() - mainFrame.bottom() >= smallest.height() + 4;
  const auto settled = [&] {
    const QRect frame = ServerFrame(*window);
    return frame.top() < window->geometry().top() && available.contains(frame) && !frame.intersects(button);
  };
  std::printf("screen %s (available %s), main window %s: frame %s, button %s\n", qPrintable(expected),
              Describe(available).c_str(), qPrintable(where), Describe(mainFrame).c_str(), Describe(button).c_str());

  std::optional<QSize> outer;
  const auto check = [&](const char* step) {
    // The window manager frames and moves the window in steps, and Qt reads the frame back
    // after each: what counts is where it settles.
    test::WaitUntil(settled);
    QTest::qWait(300);  // time for a growth that would come after the step's own events
    const QRect frame = ServerFrame(*window);
    const QRect statusLine(window->ReadOut()->mapToGlobal(QPoint(0, 0)), window->ReadOut()->size());
    std::printf("  %-26s comparison window frame %s (inside %s)\n", step, Describe(frame).c_str(),
                Describe(window->geometry()).c_str());
    EXPECT_LT(frame.top(), window->geometry().top()) << step << ": no title bar";
    EXPECT_TRUE(available.contains(frame)) << step << ": the frame " << Describe(frame) << " leaves the screen";
    EXPECT_TRUE(available.contains(statusLine)) << step << ": the status line leaves the screen";
    EXPECT_FALSE(frame.intersects(button)) << step << ": over the main window's button";
    if (roomBeside) EXPECT_FALSE(frame.intersects(mainFrame)) << step << ": over the main window";
    if (!outer) outer = frame.size();
    EXPECT_EQ(frame.size(), *outer) << step << ": the window changed its size";
    EXPECT_EQ(form.geometry().size(), QSize(474, 316));  // the main window as it was
  };

  check("opened");
  ASSERT_TRUE(test::WaitUntil([window] { return !window->MeasuringFigures(); }));
  // With the chart closed every pane has room for the largest thumbnail at 1:1 wherever the
  // screen has it, so "fit" shows it whole.
  if (available.height() >= 900) {
    for (QWidget* view : window->findChildren<PictureView*>()) {
      EXPECT_GE(view->height() * view->devicePixelRatioF(), 220 - 1e-6) << view->accessibleName().toStdString();
      EXPECT_GE(view->width() * view->devicePixelRatioF(), 220 - 1e-6) << view->accessibleName().toStdString();
    }
    EXPECT_TRUE(window->Zoom()->Geometry().ShowsWholePicture());
  }

  window->activateWindow();
  test::WaitUntil(
      [window] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == window; });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
  // The button shows its click before it toggles.
  ASSERT_TRUE(test::WaitUntil([window] { return window->Sweep()->IsOpen(); })) << "Alt+A did not open the sweep";
  ASSERT_TRUE(
      test::WaitUntil([window] { return !window->Sweep()->Running() && !window->Sweep()->Chart()->Points().empty(); }));
  check("Across sizes opened");
  EXPECT_TRUE(
      available.contains(QRect(window->Sweep()->Chart()->mapToGlobal(QPoint(0, 0)), window->Sweep()->Chart()->size())))
      << "the chart leaves the screen";

  window->StretchedPane()->ReferenceChoice()->click();
  EXPECT_TRUE(window->StretchedPane()->ReferenceChoice()->isChecked());
  check("reference shown");

  SweepChart* chart = window->Sweep()->Chart();
  QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->XOf(100), chart->height() / 2));
  ASSERT_TRUE(test::WaitUntil([window] { return !window->MakingSize() && !window->MeasuringFigures(); }));
  EXPECT_EQ(window->SmoothPane()->View()->Picture().width(), 100);
  check("size 100 clicked");

  // Closed and opened again in the same run: where it was, of the same size.
  window->close();
  ASSERT_TRUE(test::WaitUntil([window] { return !window->isVisible(); }));
  form.OpenCompareWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  check("closed and opened again");

  if (const QString shot = qEnvironmentVariable("VELMORA_PLACEMENT_SCREENSHOT"); !shot.isEmpty()) {
    screen->grabWindow(0).save(shot);
  }
}

}  // namespace
}  // namespace velmora::app
