#include "cli/memory_budget.h"

#include <unistd.h>

#include <algorithm>

namespace velmora::cli {

MemoryBudget::Reservation& MemoryBudget::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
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

std::uint64_t MemoryBudget::DefaultLimit() {
  constexpr std::uint64_t kFloor = std::uint64_t{256} << 20;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageBytes = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageBytes <= 0) return kFloor;
  return std::max(kFloor, static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageBytes) / 2);
}

}  // namespace velmora::cli
