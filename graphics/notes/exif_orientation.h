// The orientation tag (0x0112) of an EXIF block: how the stored pixels must be turned to
// stand upright.
#pragma once

#include <cstdint>
#include <span>

namespace velmora::graphics {

// exif: the TIFF structure of an EXIF block ("II*\0" or "MM\0*" first, as a JPEG's APP1
// holds it after "Exif\0\0" and a PNG's eXIf chunk holds it). The tag of the first image's
// directory, 1 to 8; 1 when there is none or the block is malformed. Never reads past exif.
int ReadExifOrientation(std::span<const std::uint8_t> exif);

}  // namespace velmora::graphics
