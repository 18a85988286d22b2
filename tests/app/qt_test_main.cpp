// The tests of the window share one QApplication, created before any test runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // No window of a test may appear on the developer's screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The file dialog keeps its last folder in the user's settings; tests keep theirs apart.
  QStandardPaths::setTestModeEnabled(true);
  // So does the comparison window its place: never in the real user's settings.
  QTemporaryDir settings;
  for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, settings.path());
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
