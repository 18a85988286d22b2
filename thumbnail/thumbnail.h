// The two thumbnail routines. Each takes a source picture's path and a thumbnail size
// (the length of the longer side, 50 to 220) and returns the path of the PNG file it wrote
// beside the source, or an empty path when the extension names no picture kind or the
// save failed. Any other failure is a PictureError after every object is released.
#pragma once

#include <string>

#include "graphics/picture.h"
#include "thumbnail/source_memo.h"

namespace velmora::thumbnail {

// Kept on purpose: docs/behaviour.md#kind-follows-name
// Chosen from the lower-cased extension alone (.jpg, .png, .gif, .bmp), never from the
// file's content.
graphics::PictureKind ChoosePictureKind(const std::string& sourcePicture);

// Why a thumbnail file could not be written: its path and the system's own words
// ("Permission denied"). The routine's result is the empty path all the same.
struct SaveFailure {
  std::string thumbnailPath;
  std::string reason;
};

// Resampled with ScaleImage, written as thumb_<name>.png. When the save fails and
// saveFailure is given, it says why.
std::string MakeThumbScaleImage(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure = nullptr);
// Drawn with StretchDraw, written as thumb1_<name>.png.
std::string MakeThumbStretchDraw(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure = nullptr);

// The same two routines for a caller that makes both thumbnails of one file: given one memo,
// MakeThumbScaleImage and then MakeThumbStretchDraw read and decode the file once when it is
// unchanged between them. The results, the files and the failures are those of the routines
// above; a file changed, replaced or deleted in between is read again, as without a memo.
std::string MakeThumbScaleImage(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure,
                                SourceMemo* memo);
std::string MakeThumbStretchDraw(const std::string& sourcePicture, int thumbSize, SaveFailure* saveFailure,
                                 SourceMemo* memo);

}  // namespace velmora::thumbnail
