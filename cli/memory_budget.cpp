/*
 * Shares a byte limit among threads that work at once. Reserve and TryReserve add to the counters
 * under mutex_ and hand out a Reservation, whose end calls Give, which subtracts the bytes and
 * wakes the waiters. LimitFor and ThreadsThatFit work out the limit and the thread count from the
 * system's figures.
 */
#include "cli/memory_budget.h"

#include <algorithm>

namespace velmora::cli {

MemoryBudget::Reservation& MemoryBudget::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    // What this reservation held goes back first; merely overwritten, it would stay counted for
    // good.
    Release();
    budget_ = other.budget_;
    bytes_ = other.bytes_;
    other.budget_ = nullptr;
  }
  return *this;
}

void MemoryBudget::Reservation::Release() {
  if (budget_ != nullptr) budget_->Give(bytes_);
  budget_ = nullptr;
}

MemoryBudget::Reservation MemoryBudget::Reserve(std::uint64_t bytes) {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [&] { return Fits(bytes); });
  reserved_ += bytes;
  ++holders_;
  return Reservation(this, bytes);
}

std::optional<MemoryBudget::Reservation> MemoryBudget::TryReserve(std::uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  if (!Fits(bytes)) return std::nullopt;
  reserved_ += bytes;
  ++holders_;
  return Reservation(this, bytes);
}

void MemoryBudget::Give(std::uint64_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    reserved_ -= bytes;
    --holders_;
  }
  released_.notify_all();
}

std::uint64_t MemoryBudget::LimitFor(const SystemMemory& memory, int threads) {
  constexpr std::uint64_t kFloor = std::uint64_t{256} << 20;
  std::uint64_t limit = std::max(kFloor, memory.physicalBytes / 2);
  if (memory.addressSpaceLeft) {
    const std::uint64_t taken =
        static_cast<std::uint64_t>(std::max(threads, 0)) * ThreadAddressSpaceBytes() + kRunReserveBytes;
    // Takes off at most what is left, so that the unsigned difference stops at 0: 100 MiB left
    // with 150 MiB taken gives 0.
    limit = std::min(limit, *memory.addressSpaceLeft - std::min(*memory.addressSpaceLeft, taken));
  }
  if (memory.controlGroupLeft) limit = std::min(limit, *memory.controlGroupLeft);
  return limit;
}

int MemoryBudget::ThreadsThatFit(const SystemMemory& memory, int jobs) {
  if (!memory.addressSpaceLeft) return jobs;
  const std::uint64_t fit = *memory.addressSpaceLeft / 2 / ThreadAddressSpaceBytes();
  return static_cast<int>(std::clamp<std::uint64_t>(fit, 1, static_cast<std::uint64_t>(std::max(jobs, 1))));
}

}  // namespace velmora::cli
