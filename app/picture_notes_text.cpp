/*
 * Tests each note on its own and joins the texts that apply, so the separator stands only between
 * parts.
 */
#include "picture_notes_text.h"

#include <QStringList>
#include <array>

#include "compare_texts.h"

namespace velmora::app {

QString PictureNotesText(const graphics::PictureNotes& notes) {
  QStringList parts;
  if (notes.frames > 1) parts << QString::fromUtf8(text::kMoreFrames).arg(notes.frames);
  // Orientation 1 is upright and needs no note; the check also keeps stray values from indexing
  // the table.
  if (notes.orientation >= 2 && notes.orientation <= 8) {
    parts << QString::fromUtf8(text::kStoredOrientation[notes.orientation]) +
                 QString::fromUtf8(text::kStoredPixelsUsed);
  }
  if (!notes.colourProfile.empty()) {
    parts << QString::fromUtf8(text::kColourProfile).arg(QString::fromStdString(notes.colourProfile));
  }
  return parts.join(QStringLiteral(" \u00b7 "));
}

}  // namespace velmora::app
