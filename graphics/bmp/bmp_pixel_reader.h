// The BMP pixel reader: uncompressed, masked and run-length pixel arrays into a bitmap.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/bmp/bmp_layout.h"
#include "graphics/core/bitmap.h"

namespace velmora::graphics::bmp {

// Decodes the pixel array (the file's bytes from pixelOffset on, at least pixelBytes of them)
// into a new picture.
void DecodePixels(const Layout& layout, std::span<const std::uint8_t> pixels, TBitmap& out);

// Gives out the picture's size, format, row order and palette with uninitialised pixels, in
// memory prepared for being written once from start to end.
void AllocatePicture(const Layout& layout, TBitmap& out);

}  // namespace velmora::graphics::bmp
