// What the button's handler needs from its dialog. Tests put a scripted one in its place.
#pragma once

#include <QObject>
#include <QString>

namespace velmora::app {

class PictureChooser : public QObject {
 public:
  using QObject::QObject;
  // Runs the dialog modally; true when the user chose a file.
  virtual bool Execute() = 0;
  // The full path of the chosen file.
  virtual QString FileName() const = 0;
};

}  // namespace velmora::app
