// A zlib stream inflated for the notes: a small chunk must not unpack into gigabytes, and
// an empty or broken one must cost next to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::graphics {

// At most mostBytes of what the stream unpacks to; what came out before an error or the
// end of the input is kept. The output grows with what the stream gives, so that memory and
// work follow the bytes unpacked, never mostBytes.
std::vector<std::uint8_t> InflateBounded(std::span<const std::uint8_t> compressed, std::size_t mostBytes);

}  // namespace velmora::graphics
