/*
 * Hands a file's whole contents to LoadFromBytes as bytes, and answers assigning and stretched
 * drawing by forwarding them to the bitmap the picture holds.
 */
#include "file_io.h"
#include "messages.h"
#include "picture_error.h"
#include "png_image.h"

namespace velmora::graphics {

void TPngImage::LoadFromFile(const std::string& path) { LoadFromBytes(ReadWholeFile(path)); }

void TPngImage::LoadFromBytes(std::span<const std::uint8_t>) { throw PictureError(msg::kPngInvalidHeader); }

void TPngImage::AssignTo(TBitmap& dest) const { dest.Assign(bitmap_); }

void TPngImage::StretchDrawOn(TBitmap& dest, const TRect& rect) const { bitmap_.StretchDrawOn(dest, rect); }

}  // namespace velmora::graphics
