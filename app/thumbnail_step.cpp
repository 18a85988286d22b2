#include "thumbnail_step.h"

#include <exception>

#include "image.h"

namespace velmora::app {

// Kept on purpose: docs/behaviour.md#read-back-from-disk and docs/behaviour.md#unknown-extension-box
ThumbnailStep ReadBackThumbnail(const thumbnail::ThumbnailResult& result) {
  ThumbnailStep step;
  if (result.failure && result.failure->kind == thumbnail::ThumbnailFailure::Kind::Unreadable) {
    step.error = result.failure->message;
    return step;
  }
  try {
    step.path = result.written;
    step.picture = ReadPicture(step.path);
  } catch (const std::exception& error) {
    step.error = error.what();
  }
  return step;
}

}  // namespace velmora::app
