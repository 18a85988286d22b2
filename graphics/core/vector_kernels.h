// Every vector kernel comes in two versions that give the same bits: a plain one, and a fast
// one for processors with AVX2 and fused multiply-adds. Which of them runs is chosen here,
// once for the whole program: the fast ones where the processor has them, the plain ones
// elsewhere or when the environment sets VELMORA_PLAIN_KERNELS=1 (to measure the fast ones'
// gain, or to run the plain ones where the tests would otherwise never reach them).
#pragma once

namespace velmora::graphics {

enum class KernelVersion { Plain, Fast };

// Whether this processor can run the fast versions.
bool FastKernelsAvailable();

// The version every kernel runs, the same for the whole run.
KernelVersion ChosenKernels();

// A kernel's two versions. Where the program is built without the fast versions (another
// processor family), fast is the plain one.
template <class Function>
struct KernelPair {
  Function plain;
  Function fast;

  Function For(KernelVersion version) const { return version == KernelVersion::Fast ? fast : plain; }
  Function Chosen() const { return For(ChosenKernels()); }
};

}  // namespace velmora::graphics
