// The BMP header reader: file header, info header, masks and colour table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/bmp/bmp_layout.h"
#include "graphics/core/limits.h"

namespace velmora::graphics::bmp {

// Everything the header parser reads lies within the file's first kHeadBytes: the file header (14),
// the largest info header (124), masks after it (16) and 256 colours of 4 bytes.
inline constexpr std::size_t kHeadBytes = 2048;

// Reads the headers, masks and colour table. head is the start of the file: at least its first
// min(fileSize, kHeadBytes) bytes. Checks everything against fileSize and the pixel budget of
// limits, so that the caller may allocate the picture and read pixelBytes from pixelOffset
// once it returns.
Layout ParseHeaders(std::span<const std::uint8_t> head, std::uint64_t fileSize, const ReadLimits& limits);

}  // namespace velmora::graphics::bmp
