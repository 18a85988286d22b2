/*
 * Builds a font in Tahoma where it is installed, otherwise in the system's general family, sized
 * in pixels so that the screen's DPI doesn't change it.
 */
#include "form_font.h"

#include <QFontDatabase>
#include <QString>

namespace velmora::app {

QFont FormFont(int pixelSize, bool bold) {
  const QString family = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                             ? QStringLiteral("Tahoma")
                             : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace velmora::app
