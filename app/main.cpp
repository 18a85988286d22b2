// Velmora: compares a smooth and a stretched thumbnail of a picture side by side.
#include <QApplication>

#include "uMain.h"

int main(int argc, char** argv) {
  // The program reads no command line. Qt would take options such as -platform or -style
  // from it, so Qt sees the program's name only.
  static char fallbackName[] = "velmora";
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
  QApplication application(qtArgc, qtArgv);

  // A window without a parent is a main window of its own with its own task-bar button.
  velmora::app::TForm40 Form40;
  Form40.show();
  application.exec();
  return 0;
}
