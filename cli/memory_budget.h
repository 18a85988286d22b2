// The memory that the files being made at once may hold between them. A job reserves its
// picture's estimate before it decodes it and gives it back when it is done, so that N jobs
// never decode N large pictures at once beyond the budget.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "cli/system_memory.h"

namespace velmora::cli {

class MemoryBudget {
 public:
  // What a reservation gives back when it ends.
  class Reservation {
   public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
      other.budget_ = nullptr;
    }
    Reservation& operator=(Reservation&& other) noexcept;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation() { Release(); }

   private:
    friend class MemoryBudget;
    Reservation(MemoryBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    void Release();

    MemoryBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
  };

  explicit MemoryBudget(std::uint64_t limitBytes) : limit_(limitBytes) {}

  // Waits until bytes fit beside what is reserved, or until nothing is reserved: a request
  // larger than the whole budget is granted alone.
  Reservation Reserve(std::uint64_t bytes);
  // The same without waiting: nothing when Reserve would wait.
  std::optional<Reservation> TryReserve(std::uint64_t bytes);

  std::uint64_t Limit() const { return limit_; }

  // The least of what the system leaves the run: half the physical memory (at least
  // 256 MiB), the address space left less what the job threads take of it (their stacks and
  // heaps) and a reserve for the run's own small allocations, and the room left under the
  // control group's memory limit. May be 0: then every file is made alone.
  static std::uint64_t LimitFor(const SystemMemory& memory, int threads);
  static std::uint64_t DefaultLimit(int threads) { return LimitFor(ReadSystemMemory(), threads); }
  // How many of jobs threads to start: fewer when their stacks and heaps would take more
  // than half the address space left, which is better spent on pictures; at least 1.
  static int ThreadsThatFit(const SystemMemory& memory, int jobs);

  static constexpr std::uint64_t kRunReserveBytes = std::uint64_t{32} << 20;

 private:
  bool Fits(std::uint64_t bytes) const { return holders_ == 0 || (reserved_ <= limit_ && bytes <= limit_ - reserved_); }
  void Give(std::uint64_t bytes);

  const std::uint64_t limit_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::uint64_t reserved_ = 0;
  int holders_ = 0;
};

}  // namespace velmora::cli
