#include "cli/job_runner.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace velmora::cli {

void JobRunner::Run(int jobs, const Emit& emit, const Tick& tick) {
  results_.assign(tasks_.size(), std::nullopt);
  done_.assign(tasks_.size(), false);
  counts_ = Counts{0, 0, tasks_.size()};
  next_ = 0;
  stop_ = false;
  if (tasks_.size() == 1) {
    // One file is made on this thread: a worker would only add its start and a hand-over,
    // a fair part of the time for one small picture. One file shows no progress to tick.
    Work();
    emit(TakeResult(0));
    tick(counts_);
    return;
  }
  const std::size_t threadCount = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), tasks_.size());
  {
    // Joined on every way out; when emit throws, the workers finish the files they started.
    std::vector<std::jthread> workers;
    workers.reserve(threadCount);
    for (std::size_t i = 0; i < threadCount; ++i) {
      try {
        workers.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // a process or memory limit: the threads started so far make every file
      }
    }
    const bool thisThreadWorks = workers.empty();

    // Should emit throw (no memory left for a report), the tasks not yet started are dropped.
    struct StopOnThrow {
      JobRunner& runner;
      ~StopOnThrow() {
        if (std::uncaught_exceptions() > 0) runner.RequestStop();
      }
    } stopOnThrow{*this};
    for (std::size_t i = 0; i < tasks_.size() && !stop_; ++i) {
      if (thisThreadWorks) {
        // Tasks are begun in order, so the one to emit next is done once begun.
        while (!done_[i] && WorkOnce()) {
        }
      }
      {
        std::unique_lock lock(state_);
        while (!done_[i]) {
          if (finished_.wait_for(lock, std::chrono::milliseconds(100)) == std::cv_status::timeout) {
            const Counts counts = counts_;
            lock.unlock();
            tick(counts);
            lock.lock();
          }
        }
      }
      FileResult result = TakeResult(i);
      Counts counts;
      {
        const std::lock_guard lock(state_);
        counts = counts_;
      }
      emit(std::move(result));
      tick(counts);
    }
  }
}

FileResult JobRunner::TakeResult(std::size_t index) {
  std::optional<FileResult> result;
  {
    const std::lock_guard lock(state_);
    result.swap(results_[index]);
  }
  if (result) return std::move(*result);
  return maker_.OutOfMemory(tasks_[index]);
}

bool JobRunner::WorkOnce() {
  std::size_t index = 0;
  std::optional<FileResult> made;
  try {
    FileMaker::Prepared prepared;
    MemoryBudget::Reservation reservation;
    {
      // Tasks are claimed in order, and a claimed task waits here for the tasks it follows
      // and for its memory while the tasks behind it wait for this lock: a large picture
      // is never overtaken for ever. Whatever it waits for has already left this section.
      const std::lock_guard turn(dispatch_);
      if (stop_ || next_ >= tasks_.size()) return false;
      index = next_++;
      const FileTask& task = tasks_[index];
      {
        std::unique_lock lock(state_);
        finished_.wait(lock, [&] {
          return std::all_of(task.after.begin(), task.after.end(), [&](std::size_t k) { return bool(done_[k]); });
        });
      }
      prepared = maker_.Prepare(task);
      if (prepared.reserveBytes > 0) reservation = budget_.Reserve(prepared.reserveBytes);
    }
    made = maker_.Make(tasks_[index], prepared);
  } catch (const std::bad_alloc&) {
    // Nothing is allocated here: by now the work has given back what it held, and the
    // thread that emits the result says what happened. An exception that left this thread
    // would end the program.
    made.reset();
  }
  {
    const std::lock_guard lock(state_);
    ++counts_.done;
    if (!made || made->Failed()) ++counts_.failed;
    results_[index] = std::move(made);  // none: its work ran out of memory
    done_[index] = true;
  }
  finished_.notify_all();
  return true;
}

}  // namespace velmora::cli
