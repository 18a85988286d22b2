// Tool tips and notes broken into lines a reader takes in at once: Qt shows a plain tool tip
// as one line however long it is.
#pragma once

#include <QString>

namespace velmora::app {

// The words of `text` on lines of at most `columns` characters, broken at spaces (a longer
// word gets a line of its own); the breaks already in the text are kept.
QString WrappedText(const QString& text, int columns = 60);

}  // namespace velmora::app
