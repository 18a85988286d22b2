#include "thumbnail_step.h"

#include <exception>

#include "image.h"

namespace velmora::app {

// Kept on purpose: docs/behaviour.md#read-back-from-disk and docs/behaviour.md#unknown-extension-box
ThumbnailStep MakeAndReadThumbnail(const ThumbnailRoutine& routine, const std::string& sourcePicture, int thumbSize) {
  ThumbnailStep step;
  try {
    step.path = routine(sourcePicture, thumbSize);
    step.picture = ReadPicture(step.path);
  } catch (const std::exception& error) {
    step.error = error.what();
  }
  return step;
}

}  // namespace velmora::app
