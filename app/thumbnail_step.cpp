#include "thumbnail_step.h"

#include <exception>
#include <new>

#include "image.h"

namespace velmora::app {

namespace {
// Within a string's own small buffer: assigning it allocates nothing.
constexpr char kOutOfMemoryText[] = "Out of memory";
}  // namespace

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
    try {
      step.error = error.what();
    } catch (const std::bad_alloc&) {
      // No memory even for the message: a text short enough to need none. A failure that
      // left this thread would end the program.
      step.error = kOutOfMemoryText;
    }
  }
  return step;
}

}  // namespace velmora::app
