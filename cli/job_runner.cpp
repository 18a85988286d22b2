#include "cli/job_runner.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <thread>

#include "cli/messages.h"

namespace velmora::cli {

void JobRunner::Run(int jobs, const Emit& emit, const Tick& tick) {
  results_.assign(tasks_.size(), std::nullopt);
  done_.assign(tasks_.size(), false);
  counts_ = Counts{0, 0, tasks_.size(), 0};
  next_ = 0;
  if (tasks_.size() == 1) {
    // One file is made on this thread: a worker would only add its start and a hand-over,
    // a fair part of the time for one small picture. One file shows no progress to tick.
    Work();
    FileResult result = std::move(*results_[0]);
    results_[0].reset();
    emit(std::move(result));
    tick(counts_);
    return;
  }
  const std::size_t threadCount = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), tasks_.size());
  {
    // Joined on every way out; when emit throws, the workers finish the files they started.
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < threadCount; ++i) workers.emplace_back([this] { Work(); });

    // Should emit throw (no memory left for a report), the tasks not yet started are dropped.
    struct StopOnThrow {
      JobRunner& runner;
      ~StopOnThrow() {
        if (std::uncaught_exceptions() > 0) {
          const std::lock_guard turn(runner.dispatch_);
          runner.next_ = runner.tasks_.size();
        }
      }
    } stopOnThrow{*this};
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
      std::unique_lock lock(state_);
      while (!done_[i]) {
        if (finished_.wait_for(lock, std::chrono::milliseconds(100)) == std::cv_status::timeout) {
          const Counts counts = counts_;
          lock.unlock();
          tick(counts);
          lock.lock();
        }
      }
      FileResult result = std::move(*results_[i]);
      results_[i].reset();
      const Counts counts = counts_;
      lock.unlock();
      emit(std::move(result));
      tick(counts);
    }
  }
}

void JobRunner::Work() {
  for (;;) {
    std::size_t index = 0;
    FileResult result;
    try {
      FileMaker::Prepared prepared;
      MemoryBudget::Reservation reservation;
      {
        // Tasks are claimed in order, and a claimed task waits here for the tasks it follows
        // and for its memory while the tasks behind it wait for this lock: a large picture
        // is never overtaken for ever. Whatever it waits for has already left this section.
        const std::lock_guard turn(dispatch_);
        if (next_ >= tasks_.size()) return;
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
      result = maker_.Make(tasks_[index], prepared);
    } catch (const std::bad_alloc&) {
      result = FileResult{};
      result.source = tasks_[index].source;
      result.error = msg::kOutOfMemory;
    }
    {
      const std::lock_guard lock(state_);
      ++counts_.done;
      counts_.doneBytes += tasks_[index].bytes;
      if (result.Failed()) ++counts_.failed;
      results_[index] = std::move(result);
      done_[index] = true;
    }
    finished_.notify_all();
  }
}

}  // namespace velmora::cli
