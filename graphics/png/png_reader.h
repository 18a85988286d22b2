// Reading a PNG file into its decoded picture.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/core/limits.h"
#include "graphics/png/png_decode.h"

namespace velmora::graphics::png {

// Checks the signature and every chunk in file order (their CRCs where limits.checkPngCrc),
// then decodes the image data within limits. Throws PictureError with the PNG texts of
// messages.h.
Decoded ReadPng(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

// The checks ReadPng makes first (signature, IHDR first, its CRC and content, the pixel
// budget) on a file's first bytes, so that a file that fails them is refused before the
// rest of it is read. Returns when the start is too short to tell.
void CheckPngStart(std::span<const std::uint8_t> start, const ReadLimits& limits);

// What the chunks say, checked as ReadPng checks them, before the image data is decoded.
struct Parsed {
  Header header;
  Colors colors;
  ImageData imageData;
};
Parsed ParsePng(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

}  // namespace velmora::graphics::png
