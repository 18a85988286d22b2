#include "error_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace velmora::app {

// Kept on purpose: docs/behaviour.md#full-stop
QString WithFullStop(const QString& message) {
  if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
  return message;
}

// Kept on purpose: docs/behaviour.md#error-box-title
QString ApplicationTitle(const QString& executablePath) {
  QString name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.indexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  // The first character stays as the file name has it; the rest is lower-cased.
  return name.left(1) + name.mid(1).toLower();
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(QCoreApplication::applicationFilePath()),
                  WithFullStop(QString::fromUtf8(message)), QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace velmora::app
