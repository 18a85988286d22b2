// Makes the files of a run on a few threads and hands their results back in task order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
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
  // so a large picture is not overtaken for ever. Returns when every result is emitted, or
  // after RequestStop once the files begun are done. Up to jobs threads make the files; when
  // the system refuses to start some, the others go on, and when it starts none this thread
  // makes them one after the other: the output is the same.
  void Run(int jobs, const Emit& emit, const Tick& tick);

  // From emit: no further file is begun, and Run returns without emitting more.
  void RequestStop() { stop_ = true; }

 private:
  // Makes one task; false when there is none left to begin.
  bool WorkOnce();
  void Work() {
    while (WorkOnce()) {
    }
  }
  // The result of a task whose work ran out of memory. Made by the thread that emits it, once
  // the work has given back what it held: the worker itself allocates nothing to say so.
  FileResult TakeResult(std::size_t index);

  const std::vector<FileTask>& tasks_;
  const FileMaker& maker_;
  MemoryBudget& budget_;

  std::mutex dispatch_;  // held while the next task waits for its turn and its memory
  std::size_t next_ = 0;

  std::mutex state_;
  std::condition_variable finished_;
  std::vector<std::optional<FileResult>> results_;  // none once done: out of memory
  std::vector<bool> done_;
  std::atomic<bool> stop_ = false;
  Counts counts_;
};

}  // namespace velmora::cli
