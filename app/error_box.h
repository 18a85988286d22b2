// The box that reports a failure which ended a handler.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace velmora::app {

// The message as shown: a full stop is added when the text is not empty and its last
// character's code is above that of "." -- so "... (.)" and "...!" stay as they are.
QString WithFullStop(const QString& message);

// The box's title: the executable's file name without its folder and without everything
// from its first ".", its first character as the name has it and the rest lower-cased.
QString ApplicationTitle(const QString& executablePath);

// Shows message (UTF-8) in a modal box over parent with the error icon and one OK button,
// titled after the running executable.
void ShowErrorBox(QWidget* parent, const std::string& message);

}  // namespace velmora::app
