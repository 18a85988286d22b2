/*
 * Loading from a path reads the whole file and passes its bytes to LoadFromBytes, which throws
 * PictureError and leaves gif_ unchanged.
 */
#include "gif_image.h"

#include "file_io.h"
#include "messages.h"
#include "picture_error.h"

namespace velmora::graphics {

void TGIFImage::LoadFromFile(const std::string& path) { LoadFromBytes(ReadWholeFile(path)); }

void TGIFImage::LoadFromBytes(std::span<const std::uint8_t>) { throw PictureError(msg::kGifPrematureEnd); }

void TGIFImage::AssignTo(TBitmap&) const {}

void TGIFImage::StretchDrawOn(TBitmap&, const TRect&) const {}

}  // namespace velmora::graphics
