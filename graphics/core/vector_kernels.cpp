/*
 * Both answers are worked out on first use and kept in function-local statics, so changing the
 * environment later has no effect.
 */
#include "graphics/core/vector_kernels.h"

#include <cstdlib>
#include <cstring>

namespace velmora::graphics {

bool FastKernelsAvailable() {
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return available;
#else
  return false;
#endif
}

KernelVersion ChosenKernels() {
  static const KernelVersion chosen = [] {
    const char* plain = std::getenv("VELMORA_PLAIN_KERNELS");
    // Only the exact text "1" forces the plain kernels; "0" or an empty value leaves the choice to
    // the processor.
    if (plain != nullptr && std::strcmp(plain, "1") == 0) return KernelVersion::Plain;
    return FastKernelsAvailable() ? KernelVersion::Fast : KernelVersion::Plain;
  }();
  return chosen;
}

}  // namespace velmora::graphics
