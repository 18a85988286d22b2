// The variable-length LZW decoder of GIF image data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::graphics {

// The largest code width of GIF image data and the size of its code table.
inline constexpr int kLzwMaxCodeBits = 12;
inline constexpr int kLzwMaxCodes = 1 << kLzwMaxCodeBits;

// Decodes a frame's compressed image data into out, in the order the frame stores its
// pixels. subBlocks starts at the first sub-block's size byte: sub-blocks of a size byte and
// that many bytes, ended by an empty one; the bytes may also end early, even inside one. Returns how many pixels were
// decoded: out.size() when the data holds them all, fewer when an end code or the end of the bytes comes first. Codes
// after the frame's last pixel are never read.
//
// Faults throw PictureError: a minimum code size outside 1..11 or a code that names no
// entry yet ("Invalid GIF data"), a literal at or above colorCount, which names no colour
// of the frame's table ("Invalid GIF data"), and a code that would define the entry it
// names from itself, having no earlier string to build on ("Circular decoder table entry").
std::size_t DecodeLzw(std::span<const std::uint8_t> subBlocks, int minCodeSize, int colorCount,
                      std::span<std::uint8_t> out);

}  // namespace velmora::graphics
