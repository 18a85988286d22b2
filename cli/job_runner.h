// Makes the files of a run on a few threads and hands their results back in task order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "cli/file_maker.h"
#include "cli/file_result.h"
#include "cli/file_task.h"
#include "cli/memory_budget.h"

namespace velmora::cli {

class JobRunner {
 public:
  struct Counts {
    std::size_t done = 0;  // finished, in any order
    std::size_t failed = 0;
    std::size_t total = 0;
    std::uint64_t doneBytes = 0;  // the sizes of the files finished, as scanned
  };
  // Called on the thread that runs Run, in task order.
  using Emit = std::function<void(FileResult&&)>;
  // Called on the same thread after each emitted result and about ten times a second while
  // it waits.
  using Tick = std::function<void(const Counts&)>;

  JobRunner(const std::vector<FileTask>& tasks, const FileMaker& maker, MemoryBudget& budget)
      : tasks_(tasks), maker_(maker), budget_(budget) {}

  // Tasks start in task order, each once the tasks it must follow have finished and its
  // memory estimate fits the budget; a task waiting for either holds back the ones after it,
  // so a large picture is not overtaken for ever. Returns when every result is emitted.
  void Run(int jobs, const Emit& emit, const Tick& tick);

 private:
  void Work();

  const std::vector<FileTask>& tasks_;
  const FileMaker& maker_;
  MemoryBudget& budget_;

  std::mutex dispatch_;  // held while the next task waits for its turn and its memory
  std::size_t next_ = 0;

  std::mutex state_;
  std::condition_variable finished_;
  std::vector<std::optional<FileResult>> results_;
  std::vector<bool> done_;
  Counts counts_;
};

}  // namespace velmora::cli
