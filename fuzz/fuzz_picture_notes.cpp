// Fuzz target for the notes the window reads from a picture's metadata: a GIF's frames, the
// EXIF orientation, a colour profile (a PNG's deflated one included). Nothing may throw.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/notes/picture_notes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmora::graphics::ReadPictureNotes(std::span<const std::uint8_t>(data, size));
  return 0;
}
