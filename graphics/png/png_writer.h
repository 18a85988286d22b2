// Writing a bitmap as a PNG file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/core/bitmap.h"

namespace velmora::graphics::png {

// Kept on purpose: docs/behaviour.md#thumbnail-file-form
// How every thumbnail file is written.
inline constexpr int kCompressionLevel = 7;
inline constexpr std::size_t kMaxIdatSize = 65535;

// IHDR, IDAT..., IEND only; Sub filter on every row; one zlib stream at level 7; IDAT chunks
// of 65535 bytes, the last holding the rest. Truecolour for 16 bits per pixel and more,
// indexed with the bitmap's palette below that.
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);

// The same bytes written as the file at path, as WriteFileReplacing writes.
void WritePngFile(const TBitmap& bitmap, const std::string& path);

}  // namespace velmora::graphics::png
