// The line under the comparison window's title that says what the source file holds beyond
// the pixels both methods use: more frames, a stored orientation, a colour profile.
#pragma once

#include <QString>

#include "graphics/notes/picture_notes.h"

namespace velmora::app {

// The notes joined by " · "; empty when there is nothing to say.
QString PictureNotesText(const graphics::PictureNotes& notes);

}  // namespace velmora::app
