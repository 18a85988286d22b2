#include "graphics/core/memory_policy.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace velmora::graphics {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::align_val_t kHugePageAlignment{kHugePage};
constexpr std::size_t kPrefaultBytes = std::size_t{64} << 10;

// Whole huge pages: the allocator's own bookkeeping then lies outside the block, and no
// 4 KiB page of it is written before the advice, which would split its huge page.
std::size_t RoundedToHugePages(std::size_t bytes) {
  if (bytes > SIZE_MAX - (kHugePage - 1)) throw std::bad_alloc();
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

// Asks the system to back the whole pages of a fresh block at once: one call costs about half
// of what a fault per page does. A hint: where it is refused, the pages fault in as they are
// written.
void Prefault(void* block, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096;
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kPage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

void* AllocateBlock(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* block = ::operator new(bytes == 0 ? 1 : bytes);
    if (bytes >= kPrefaultBytes) Prefault(block, bytes);
    return block;
  }
  const std::size_t rounded = RoundedToHugePages(bytes);
  void* block = ::operator new(rounded, kHugePageAlignment);
  // A hint: without it, or where the system refuses it, the block works all the same.
  ::madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kHugePage) {
    ::operator delete(block);
  } else {
    ::operator delete(block, kHugePageAlignment);
  }
}

}  // namespace velmora::graphics
