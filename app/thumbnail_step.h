// One thumbnail routine followed by the reading back of the file it wrote: the piece of a
// comparison that runs off the interface thread. The view then only takes the picture.
#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>

namespace velmora::app {

// MakeThumbScaleImage or MakeThumbStretchDraw, or a stand-in: (source picture, size) to
// the written file's path, empty when nothing was written.
using ThumbnailRoutine = std::function<std::string(const std::string& sourcePicture, int thumbSize)>;

struct ThumbnailStep {
  std::string path;                  // what the routine returned
  QImage picture;                    // the file as the view shows it
  std::optional<std::string> error;  // the message of the failure that ended the step
};

// Runs the routine and reads its file back (an empty path fails as a view's load does,
// "Unknown picture file extension (.)"). Every failure is caught and returned, so the step
// can run on any thread.
ThumbnailStep MakeAndReadThumbnail(const ThumbnailRoutine& routine, const std::string& sourcePicture, int thumbSize);

}  // namespace velmora::app
