// The reading back of a thumbnail file as soon as the engine has written it: the piece of a
// comparison that runs off the interface thread with the engine. The view then only takes the
// picture.
#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>

#include "thumbnail/thumbnail.h"

namespace velmora::app {

// MakeBothThumbnails, or a stand-in: (source picture, size, told of each thumbnail) to both
// thumbnails' results. It runs off the interface thread.
using ThumbnailMaker = std::function<thumbnail::ThumbnailPair(const std::string& sourcePicture, int thumbSize,
                                                              const thumbnail::ThumbnailWritten& written)>;

struct ThumbnailStep {
  std::string path;                  // the written file; empty when none was written
  QImage picture;                    // the file as the view shows it
  std::optional<std::string> error;  // the message of the failure that ended the step
};

// The thumbnail's file read back as the view reads it. A picture that could not be read gives
// its own message; a thumbnail without a file (an extension of no picture kind, a failed
// save) fails as a view's load of an empty path does, "Unknown picture file extension (.)",
// the window's text for both. Every failure is caught and returned, so the step can run on
// any thread.
ThumbnailStep ReadBackThumbnail(const thumbnail::ThumbnailResult& result);

}  // namespace velmora::app
