// What the first bytes of a picture file say, read without decoding it: the file's size and
// the picture's width and height. For callers that plan memory or check whether thumbnails
// are up to date: a whole load of a PNG, GIF or bitmap would decode every pixel.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "graphics/picture.h"

namespace velmora::graphics {

struct PictureHeader {
  bool regularFile = false;  // false also when the file cannot be opened
  std::uint64_t fileBytes = 0;
  timespec modified{};       // the file's modification time
  timespec statusChanged{};  // the file's status change time (set by the system alone)
  // The size the picture's reader gives it, when the header could be read.
  std::optional<int> width;
  std::optional<int> height;

  // What the picture's reader holds besides one picture of width x height, as far as the
  // file tells before it is decoded:
  // a PNG stored interlaced is read whole, not row by row;
  bool interlaced = false;
  // a GIF's frames, one byte a pixel, counted as its reader counts them (the screen may be
  // smaller than its frames), and the largest interlaced frame, decoded once more in the
  // order the file stores its rows;
  std::uint64_t framePixels = 0;
  std::uint64_t interlacedFramePixels = 0;
  // and for each of those frames a fixed cost and its own colour table, which outweigh the
  // pixels of many tiny frames;
  std::uint64_t frameOverheadBytes = 0;
  // a JPEG of several scans (progressive, or one component a scan) keeps its coefficients
  // whole, within the reader's allowance for its file.
  std::uint64_t coefficientBytes = 0;

  bool HasSize() const { return width.has_value() && height.has_value(); }
};

// Reads only as much of the file as the header needs (a JPEG: its markers up to the first
// scan, passing over what lies between them as its decoder does; a GIF: its blocks, to
// find every frame). Never blocks on a FIFO and never throws: a file that cannot be opened
// or a header that cannot be read leaves the fields unset.
PictureHeader ReadPictureHeader(const std::string& path, PictureKind kind);
// The same for a file already open for reading (not closed here); fd < 0 gives nothing.
PictureHeader ReadPictureHeader(int fd, PictureKind kind);

}  // namespace velmora::graphics
