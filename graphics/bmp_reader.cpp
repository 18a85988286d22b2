/*
 * Empty input clears the bitmap, while any other bytes end in a PictureError, whether from a file
 * or memory.
 */
#include "bitmap.h"
#include "file_io.h"
#include "messages.h"
#include "picture_error.h"

namespace velmora::graphics {

void TBitmap::LoadFromFile(const std::string& path) { LoadFromBytes(ReadWholeFile(path)); }

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    *this = TBitmap();
    return;
  }
  throw PictureError(msg::kBitmapInvalid);
}

}  // namespace velmora::graphics
