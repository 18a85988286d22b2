// How the picture layer asks for large blocks of fresh memory.
#pragma once

#include <cstdint>
#include <span>

namespace velmora::graphics {

// Fresh memory costs one page fault per 4 KiB on first write, which for a picture or file
// of megabytes written once from start to end costs more than filling it. Asks for 2 MiB
// pages on the 2 MiB-aligned part of a block not yet written; a hint, nothing fails.
void AdviseHugePages(std::span<std::uint8_t> block);

}  // namespace velmora::graphics
