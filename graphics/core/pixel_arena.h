// Pixel memory for many bitmaps that are made together and go together: a sweep's hundreds of
// thumbnails. Each bitmap's pixels are a fresh block of their own otherwise, and every 4 KiB
// page of them costs a fault when first written; taken in turn from one block, they are backed
// by the large pages the memory policy asks for, a fault for each 2 MiB.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace velmora::graphics {

class PixelArena {
 public:
  // One block of bytes from the memory policy (std::bad_alloc when there is none).
  explicit PixelArena(std::size_t bytes);
  ~PixelArena();
  PixelArena(const PixelArena&) = delete;
  PixelArena& operator=(const PixelArena&) = delete;

  // The next bytes of the block, uninitialised, a multiple of 64 bytes into it; nullptr when fewer
  // remain. What is taken is given back only with the whole block.
  std::uint8_t* Take(std::size_t bytes);

  // What a bitmap of stride x height bytes takes, alignment included.
  static std::size_t Footprint(std::size_t bytes);

 private:
  static constexpr std::size_t kAlignment = 64;
  std::uint8_t* block_;
  std::size_t size_;
  std::atomic<std::size_t> used_{0};
};

}  // namespace velmora::graphics
