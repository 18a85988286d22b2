#include "graphics/core/row_relay.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace velmora::graphics {

RowRelay::RowRelay(RowConsumer& consumer) : consumer_(consumer), thread_([this] { Work(); }) {}

std::unique_ptr<RowRelay> RowRelay::Start(RowConsumer& consumer) {
  try {
    return std::make_unique<RowRelay>(consumer);
  } catch (const std::system_error&) {
    return nullptr;
  }
}

RowRelay::~RowRelay() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void RowRelay::ThrowIfFailed() {
  if (failure_) std::rethrow_exception(failure_);
}

void RowRelay::Take(const PictureRow& row) {
  std::unique_lock lock(mutex_);
  if (slots_.empty()) {  // the first row: the queue is sized by the rows' bytes
    const std::size_t rowBytes = std::max<std::size_t>(1, row.pixels.size() + row.mask.size() + row.bits.size());
    slots_.resize(std::clamp(kQueueBytes / rowBytes, kMinSlots, kMaxSlots));
  }
  changed_.wait(lock, [this] { return count_ < slots_.size() || failure_; });
  ThrowIfFailed();
  Slot& slot = slots_[(head_ + count_) % slots_.size()];
  lock.unlock();
  // The slot is past the queued ones: the thread does not touch it until it is counted.
  slot.y = row.y;
  slot.pixels.assign(row.pixels.begin(), row.pixels.end());
  slot.mask.assign(row.mask.begin(), row.mask.end());
  slot.bits.assign(row.bits.begin(), row.bits.end());
  lock.lock();
  // The thread waits only on an empty queue: only the first row after it needs waking it.
  const bool wasEmpty = count_++ == 0;
  lock.unlock();
  if (wasEmpty) changed_.notify_all();
}

void RowRelay::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (count_ == 0 && !busy_) || failure_; });
  ThrowIfFailed();
}

void RowRelay::Work() {
  std::exception_ptr unprepared;
  try {
    consumer_.Prepare();
  } catch (...) {
    unprepared = std::current_exception();
  }
  std::unique_lock lock(mutex_);
  if (unprepared) {  // no row is taken: the feeding thread hears of it at its next call
    failure_ = std::move(unprepared);
    changed_.notify_all();
  }
  for (;;) {
    if (failure_) {
      changed_.wait(lock, [this] { return stopping_; });
      return;
    }
    changed_.wait(lock, [this] { return count_ > 0 || stopping_; });
    if (stopping_) return;
    Slot& slot = slots_[head_];
    busy_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      consumer_.Take(PictureRow{slot.y, slot.pixels, slot.mask, slot.bits});
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    busy_ = false;
    head_ = (head_ + 1) % slots_.size();
    --count_;
    if (failure) {
      failure_ = std::move(failure);
      count_ = 0;  // the rows after a failure are not taken
    }
    // The feeding thread waits on a full queue or for the last row: it is woken when half the
    // queue is free, so that it queues many rows each time instead of one row a wake, and when
    // the queue is empty.
    if (count_ == 0 || count_ == slots_.size() / 2 || failure_) changed_.notify_all();
  }
}

}  // namespace velmora::graphics
