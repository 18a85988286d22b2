// Making thumbnails of a source picture: the one engine behind the window, the tool, the
// comparison figures and the fuzz target. Each thumbnail's longer side is the thumbnail size
// (50 to 220); its PNG file is written beside the source (thumbnail_files.h names it).
//
// The picture is read and decoded once for both thumbnails: its rows go, as the reader
// produces them, to the smooth sink and to the stretched drawing's sink together, so that a
// file that can be read row by row (an uncompressed bitmap, a PNG that is not interlaced, a
// JPEG) is never held whole. The two named routines are the same engine asked for one
// thumbnail each, with their old results: a path, an empty path, or a PictureError.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "graphics/core/row_consumer.h"
#include "graphics/core/row_feed.h"
#include "graphics/core/row_source.h"
#include "graphics/picture.h"
#include "thumbnail/flattening.h"
#include "thumbnail/thumbnail_files.h"

namespace velmora::thumbnail {

// Kept on purpose: docs/behaviour.md#kind-follows-name
// Chosen from the lower-cased extension alone (.jpg, .png, .gif, .bmp), never from the
// file's content.
graphics::PictureKind ChoosePictureKind(const std::string& sourcePicture);

// Why a thumbnail was not made.
struct ThumbnailFailure {
  enum class Kind {
    NotAPicture,  // the extension names no picture kind: nothing was read or written
    Unreadable,   // the picture could not be read, decoded or sized (or memory ran out)
    NotWritten,   // its file could not be written
  };
  Kind kind = Kind::Unreadable;
  std::string path;     // the source, or for NotWritten the thumbnail file
  std::string reason;   // NotWritten: the system's own words ("Permission denied"); else empty
  std::string message;  // the sentence the user reads: the reader's message, the writer's
                        // "Cannot create file ..." or "Unknown picture file extension (.xyz)"
};

// What became of one thumbnail: its file's path once written, or why not.
struct ThumbnailResult {
  std::string written;
  std::optional<ThumbnailFailure> failure;
  // Neither written nor failed: an earlier failure, or the caller, ended the work first.
  bool Attempted() const { return !written.empty() || failure.has_value(); }
};

struct ThumbnailPair {
  ThumbnailResult smooth;
  ThumbnailResult stretched;
};

// Told of each thumbnail as soon as its file is written or it has failed, smooth first, on the
// thread that makes them. Returning false ends the work there: the stretched thumbnail is then
// not written (its result stays unattempted).
using ThumbnailWritten = std::function<bool(ThumbnailMethod method, const ThumbnailResult& result)>;

// Called once the picture's rows are known, before any is read: the consumers it adds to the
// feed get the same rows as the thumbnails, from the same decode (the quality figures'
// reference, thumbnails of other sizes). The flattenings tell how each method flattens the
// picture's transparency. They must outlive the call.
using MoreConsumers = std::function<void(const graphics::RowShape& shape, const graphics::RowSource& rows,
                                         const MethodFlattenings& flattenings, graphics::RowFeed& feed)>;

// Both thumbnails of one source at one size, in the window's order: the smooth one is written
// (and reported) first, then the stretched one. The first failure ends the work, as it ends
// the window's comparison. Failures of the picture come back in the result; anything else
// thrown is a fault of the program and passes through.
ThumbnailPair MakeBothThumbnails(const std::string& sourcePicture, int thumbSize, const ThumbnailWritten& written = {},
                                 const MoreConsumers& more = {});

// One thumbnail alone, as the named routine makes it.
ThumbnailResult MakeThumbnail(const std::string& sourcePicture, int thumbSize, ThumbnailMethod method);

// The named routines: the path of the written file, or an empty path when the extension
// names no picture kind or the save failed; any other failure throws PictureError.
// Resampled with ScaleImage, written as thumb_<name>.png.
std::string MakeThumbScaleImage(const std::string& sourcePicture, int thumbSize);
// Drawn with StretchDraw, written as thumb1_<name>.png.
std::string MakeThumbStretchDraw(const std::string& sourcePicture, int thumbSize);

}  // namespace velmora::thumbnail
