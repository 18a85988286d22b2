/*
 * Loads from a path by way of LoadFromBytes, and converts and draws by passing the call on to
 * bitmap_.
 */
#include "jpeg_image.h"

#include "file_io.h"
#include "messages.h"
#include "picture_error.h"

namespace velmora::graphics {

void TJPEGImage::LoadFromFile(const std::string& path) { LoadFromBytes(ReadWholeFile(path)); }

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  // Empty input resets every member, giving a 0 x 0 picture instead of an error.
  if (bytes.empty()) {
    *this = TJPEGImage();
    return;
  }
  throw PictureError(msg::Format(msg::kJpegError, 0));
}

void TJPEGImage::AssignTo(TBitmap& dest) const { dest.Assign(bitmap_); }

void TJPEGImage::StretchDrawOn(TBitmap& dest, const TRect& rect) const { bitmap_.StretchDrawOn(dest, rect); }

}  // namespace velmora::graphics
