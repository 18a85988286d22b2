#include "thumbnail_step.h"

#include <exception>

#include "image.h"

namespace velmora::app {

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
