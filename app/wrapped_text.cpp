/*
 * Fills lines greedily, one paragraph at a time, collapsing runs of spaces to one.
 */
#include "wrapped_text.h"

#include <QStringList>

namespace velmora::app {

QString WrappedText(const QString& text, int columns) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // Without the empty check, an overlong first word would leave a blank line above it.
      if (!line.isEmpty() && line.size() + 1 + word.size() > columns) {
        lines << line;
        line.clear();
      }
      line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // Runs for wordless paragraphs too, so blank lines survive.
    lines << line;
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace velmora::app
