// A consumer of rows that takes them on a thread of its own: the rows are copied into a short
// queue and handed, in order, to the consumer it stands for, so that a slow consumer (the
// references of many sizes) works beside the decode and the other consumers instead of after
// them. The relay's thread first has the consumer prepare itself. The consumer's Wants and
// LastWantedRow are asked on the feeding thread and must not depend on the rows it has taken
// or on its preparing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/core/row_consumer.h"

namespace velmora::graphics {

class RowRelay : public RowConsumer {
 public:
  // consumer must outlive the relay. Throws std::system_error when no thread can be started.
  explicit RowRelay(RowConsumer& consumer);
  // A relay, or none when no thread can be started (a process at its limit of threads): the
  // caller then hands the rows to the consumer itself.
  static std::unique_ptr<RowRelay> Start(RowConsumer& consumer);
  // Stops the thread, dropping the rows it has not taken yet (the decode failed or was
  // given up).
  ~RowRelay() override;
  RowRelay(const RowRelay&) = delete;
  RowRelay& operator=(const RowRelay&) = delete;

  bool Wants(int y) const override { return consumer_.Wants(y); }
  int LastWantedRow() const override { return consumer_.LastWantedRow(); }
  // Queues a copy of the row, waiting while the queue is full. Throws what the consumer threw
  // preparing itself or for an earlier row.
  void Take(const PictureRow& row) override;

  // Waits until the consumer has taken every queued row. Throws what it threw.
  void Finish();

 private:
  struct Slot {
    int y = 0;
    std::vector<std::uint8_t> pixels, mask, bits;
  };
  // The queue holds about kQueueBytes of rows, within kMinSlots and kMaxSlots: deep enough that
  // relays fed side by side rarely wait on one another, small beside the picture.
  static constexpr std::size_t kQueueBytes = std::size_t{512} << 10;
  static constexpr std::size_t kMinSlots = 8, kMaxSlots = 128;

  void Work();
  void ThrowIfFailed();  // with mutex_ held

  RowConsumer& consumer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::size_t head_ = 0, count_ = 0;  // the oldest queued slot, and how many are queued
  bool busy_ = false;                 // the thread is handing a row over
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once everything above is ready
};

}  // namespace velmora::graphics
