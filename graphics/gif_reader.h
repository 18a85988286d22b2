// Reading a GIF file into its frames.
#pragma once

#include <cstdint>
#include <span>

#include "gif_image.h"

namespace velmora::graphics {

// Reads the whole file, every frame decoded. Throws PictureError with the GIF texts of
// messages.h; lesser defects are passed over, keeping what was read (gif_reader.cpp).
GifContents ReadGif(std::span<const std::uint8_t> bytes);

}  // namespace velmora::graphics
