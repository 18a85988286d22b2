// The thumbnail files beside a source, as --skip-fresh and the reports see them: judged by
// their names alone (a symbolic link is not a thumbnail), reached from their folder's
// descriptor so that a path longer than the system takes whole still works, and tied to
// the source they were made from by their modification time.
#pragma once

#include <ctime>
#include <string>

#include "graphics/picture_header.h"

namespace velmora::cli {

using graphics::PictureHeader;
using graphics::ReadPictureHeader;

// Both thumbnail files are regular files under their own names, each modified at exactly
// the source's modification time (the tool sets it so when it writes them, see
// StampThumbnail), each a whole PNG file (its header first, its IEND chunk last) whose
// header gives the size that its routine's rule gives the source's size and thumbSize, and
// whose status changed no earlier than the source's (stamping it changed it last). A source
// changed, replaced (even by a file of the same modification time), moved in or touched
// since, a thumbnail cut short, dated otherwise or put there by anything else counts as
// stale; so does a source whose mode changed since, at the cost of one remake. Reads the thumbnails' first and last
// bytes only; false whenever anything cannot be told.
bool ThumbnailsAreFresh(const std::string& source, const PictureHeader& sourceHeader, int thumbSize);

// The header of the thumbnail file at thumbnailPath (the name itself: a symbolic link gives
// nothing), read through its folder.
PictureHeader ReadThumbnailHeader(const std::string& thumbnailPath);

// Sets the thumbnail's modification time to the source's as read before the source was
// decoded: a source changed while or after it was read then differs from its thumbnails.
// The name itself is stamped, never a link's target. False when the system refuses.
bool StampThumbnail(const std::string& thumbnailPath, const timespec& sourceModified);

}  // namespace velmora::cli
