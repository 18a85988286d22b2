// Velmora: compares a smooth and a stretched thumbnail of a picture side by side.
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "command_line.h"
#include "display_probe.h"
#include "start_up_texts.h"
#include "uMain.h"
#include "velmora/version.h"

namespace {

std::string WorkingFolder() {
  std::string folder(256, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

// Standard output may be a closed pipe or a full disk: that is a failure, not a success.
int Print(std::FILE* stream, const std::string& text) {
  const bool written = std::fputs(text.c_str(), stream) >= 0;
  return std::fflush(stream) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using velmora::app::CommandLine;
  namespace text = velmora::app::text;
  const CommandLine commandLine = velmora::app::ParseCommandLine(
      std::span<const char* const>(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0), WorkingFolder());
  switch (commandLine.request) {
    case CommandLine::Request::Help: return Print(stdout, text::kUsage);
    case CommandLine::Request::Version: {
      std::string line(text::kVersionLine);
      line.replace(line.find("%s"), 2, velmora::kVersion);
      return Print(stdout, line);
    }
    case CommandLine::Request::UsageError:
      Print(stderr, std::string(text::kProgram) + ": " + commandLine.error + "\n" + text::kTryHelp + "\n");
      return 2;
    case CommandLine::Request::OpenWindow: break;
  }
  // Without a screen, Qt's platform plugin would abort the program with a page of advice.
  if (!velmora::app::HasDisplay(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                std::getenv("WAYLAND_DISPLAY"))) {
    Print(stderr, std::string(text::kNoDisplay) + "\n");
    return 1;
  }
  if (const std::optional<std::string> display = velmora::app::UnreachableXDisplay(
          std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
    std::string line(text::kDisplayUnreachable);
    line.replace(line.find("%s"), 2, *display);
    Print(stderr, line + "\n");
    return 1;
  }

  // Qt would take options such as -platform or -style from the command line, so Qt sees the
  // program's name only.
  static char fallbackName[] = "velmora";
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
  QApplication application(qtArgc, qtArgv);

  // A window without a parent is a main window of its own with its own task-bar button.
  velmora::app::TForm40 Form40;
  Form40.show();
  if (commandLine.picture) {
    // Once the window is on the screen, so that its busy state and any error box show on it.
    const QString picture = QFile::decodeName(QByteArray::fromStdString(*commandLine.picture));
    QTimer::singleShot(0, &Form40, [&Form40, picture] { Form40.ComparePicture(picture); });
  }
  application.exec();
  return 0;
}
