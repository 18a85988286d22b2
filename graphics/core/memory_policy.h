// How the picture layer asks for large blocks of fresh memory.
#pragma once

#include <cstddef>

namespace velmora::graphics {

// Memory for a block that is written once from start to end: a picture's pixels, a file's
// bytes. Fresh memory costs a page fault per 4 KiB page on its first write, which for a
// block of megabytes costs more than filling it; so a block of 2 MiB and more starts on a
// 2 MiB boundary, fills whole 2 MiB pages and asks the system to back it with 2 MiB pages.
// Smaller blocks come from operator new; from 64 KiB on, their whole pages are backed in one
// call rather than a fault each (on this machine about 7 instead of 16 us a page; a
// 1024 x 768 JPEG's both thumbnails go from 351 to 209 page faults). Uninitialised; throws
// std::bad_alloc.
//
// Measured with velmora-thumbs making both thumbnails of 6000 x 4000 pictures (mean of 10,
// without this policy -> with it): a 7 MB JPEG 480 -> 217 ms, a 32 MB PNG 1.74 -> 0.94 s,
// a 43 MB PNG with alpha 2.60 -> 1.39 s, a 72 MB bitmap 732 -> 66 ms.
void* AllocateBlock(std::size_t bytes);
// Frees a block from AllocateBlock; bytes is the size it was asked for.
void FreeBlock(void* block, std::size_t bytes) noexcept;

}  // namespace velmora::graphics
