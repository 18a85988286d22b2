#include "graphics/core/memory_policy.h"

#include <sys/mman.h>

#include <cstdint>

namespace velmora::graphics {

void AdviseHugePages(std::span<std::uint8_t> block) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(block.data());
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + block.size()) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace velmora::graphics
