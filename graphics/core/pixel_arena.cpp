/*
 * Hands out pieces of one block by advancing an atomic offset, so threads can take pieces at once
 * without a lock.
 */
#include "graphics/core/pixel_arena.h"

#include <cstdint>

#include "graphics/core/memory_policy.h"

namespace velmora::graphics {

PixelArena::PixelArena(std::size_t bytes) : block_(static_cast<std::uint8_t*>(AllocateBlock(bytes))), size_(bytes) {}

PixelArena::~PixelArena() { FreeBlock(block_, size_); }

std::size_t PixelArena::Footprint(std::size_t bytes) {
  if (bytes > SIZE_MAX - (kAlignment - 1)) return SIZE_MAX;
  // Rounds up to the alignment: 65 bytes take 128, and 0 take 0.
  return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

std::uint8_t* PixelArena::Take(std::size_t bytes) {
  const std::size_t footprint = Footprint(bytes);
  std::size_t used = used_.load(std::memory_order_relaxed);
  do {
    // used never passes size_, so this subtraction cannot wrap, as used + footprint could.
    if (footprint > size_ - used) return nullptr;
  } while (!used_.compare_exchange_weak(used, used + footprint, std::memory_order_relaxed));
  return block_ + used;
}

}  // namespace velmora::graphics
