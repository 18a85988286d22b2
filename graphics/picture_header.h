// What the first bytes of a picture file say, read without decoding it: the file's size and
// the picture's width and height. For callers that plan memory or check whether thumbnails
// are up to date: a whole load of a PNG, GIF or bitmap would decode every pixel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "graphics/picture.h"

namespace velmora::graphics {

struct PictureHeader {
  bool regularFile = false;  // false also when the file cannot be opened
  std::uint64_t fileBytes = 0;
  // The size the picture's reader gives it, when the header could be read.
  std::optional<int> width;
  std::optional<int> height;

  bool HasSize() const { return width.has_value() && height.has_value(); }
};

// Reads only as much of the file as the header needs (a JPEG: its markers up to the frame
// header, skipping the segments before it). Never blocks on a FIFO and never throws: a file
// that cannot be opened or a header that cannot be read leaves the fields unset.
PictureHeader ReadPictureHeader(const std::string& path, PictureKind kind);

}  // namespace velmora::graphics
