// The relay hands every row, copied, to its consumer on a thread of its own, in order, after
// having it prepare itself there; what the consumer throws comes back to the feeding thread;
// and a relay given up midway stops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "graphics/core/row_consumer.h"
#include "graphics/core/row_feed.h"
#include "graphics/core/row_relay.h"

namespace velmora::graphics {
namespace {

// Keeps what it is given; throws at failAt.
class Recorder : public RowConsumer {
 public:
  explicit Recorder(int height, int failAt = -1) : height_(height), failAt_(failAt) {}
  bool Wants(int y) const override { return y % 3 != 1; }  // not every row
  int LastWantedRow() const override { return height_ - 1; }
  void Take(const PictureRow& row) override {
    if (row.y == failAt_) throw std::runtime_error("consumer failed");
    ys.push_back(row.y);
    pixels.emplace_back(row.pixels.begin(), row.pixels.end());
    masks.emplace_back(row.mask.begin(), row.mask.end());
    ++taken;
  }

  std::vector<int> ys;
  std::vector<std::vector<std::uint8_t>> pixels, masks;
  std::atomic<int> taken{0};

 private:
  int height_, failAt_;
};

RowShape MaskedShape(int width, int height) {
  RowShape shape;
  shape.width = width;
  shape.height = height;
  shape.masked = true;
  return shape;
}

// Rows of bytes that differ by row, each in the same buffer, so that a relay that kept a
// pointer instead of a copy would hand on the last row's bytes.
void FeedAll(RowFeed& feed, int width, int height, bool bottomUp) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 3),
      mask((static_cast<std::size_t>(width) + 7) / 8);
  for (int i = 0; i < height; ++i) {
    const int y = bottomUp ? height - 1 - i : i;
    for (std::size_t b = 0; b < pixels.size(); ++b) pixels[b] = static_cast<std::uint8_t>(y * 7 + b);
    for (std::size_t b = 0; b < mask.size(); ++b) mask[b] = static_cast<std::uint8_t>(y ^ b);
    if (feed.Wants(y)) feed.Deliver(PictureRow{y, pixels, mask, {}});
  }
}

// Every row of a width x height picture through a relay to consumer, and the relay finished:
// throws what the consumer threw.
void RelayEveryRow(RowConsumer& consumer, int width, int height) {
  RowRelay relay(consumer);
  RowFeed feed(MaskedShape(width, height));
  feed.Add(relay);
  FeedAll(feed, width, height, false);
  relay.Finish();
}

TEST(RowRelay, EveryWantedRowArrivesCopiedAndInOrder) {
  for (bool bottomUp : {false, true}) {
    const int width = 13, height = 200;  // more rows than the queue holds
    Recorder direct(height), relayed(height);
    {
      RowFeed plain(MaskedShape(width, height));
      plain.Add(direct);
      FeedAll(plain, width, height, bottomUp);
    }
    RowRelay relay(relayed);
    RowFeed feed(MaskedShape(width, height));
    feed.Add(relay);
    EXPECT_EQ(feed.LastWantedRow(), height - 1);
    FeedAll(feed, width, height, bottomUp);
    relay.Finish();
    EXPECT_EQ(relayed.ys, direct.ys) << bottomUp;
    EXPECT_EQ(relayed.pixels, direct.pixels) << bottomUp;
    EXPECT_EQ(relayed.masks, direct.masks) << bottomUp;
  }
}

TEST(RowRelay, WhatTheConsumerThrowsReachesTheFeedingThread) {
  const int width = 5, height = 400;
  Recorder failing(height, 30);
  // The failure comes back from a later row's Take or, at the latest, from Finish.
  EXPECT_THROW(RelayEveryRow(failing, width, height), std::runtime_error);
  EXPECT_LT(failing.taken.load(), 30);  // nothing after the failure was taken
}

TEST(RowRelay, AbandonedMidwayItStopsWithoutTakingTheRest) {
  const int width = 5, height = 100;
  Recorder consumer(height);
  {
    RowRelay relay(consumer);
    RowFeed feed(MaskedShape(width, height));
    feed.Add(relay);
    FeedAll(feed, width, height / 2, false);  // the decode fails halfway
  }
  // Whatever had been taken was taken in order; the relay's thread has ended with it.
  for (std::size_t i = 1; i < consumer.ys.size(); ++i) EXPECT_LT(consumer.ys[i - 1], consumer.ys[i]);
  EXPECT_LE(consumer.taken.load(), height / 2);
}

// Records where and when it was prepared; with failPreparing, preparing throws.
class Preparing : public Recorder {
 public:
  Preparing(int height, bool failPreparing) : Recorder(height), failPreparing_(failPreparing) {}
  void Prepare() override {
    preparedOn = std::this_thread::get_id();
    rowsBeforePreparing = taken.load();
    if (failPreparing_) throw std::runtime_error("could not prepare");
  }

  std::thread::id preparedOn;
  int rowsBeforePreparing = -1;

 private:
  bool failPreparing_;
};

TEST(RowRelay, TheConsumerPreparesOnTheRelaysThreadBeforeItsFirstRow) {
  const int width = 7, height = 50;
  Preparing consumer(height, false);
  RelayEveryRow(consumer, width, height);
  EXPECT_NE(consumer.preparedOn, std::thread::id());
  EXPECT_NE(consumer.preparedOn, std::this_thread::get_id());
  EXPECT_EQ(consumer.rowsBeforePreparing, 0);
  EXPECT_FALSE(consumer.ys.empty());
}

TEST(RowRelay, AConsumerThatCannotPrepareTakesNoRowAndSaysSo) {
  const int width = 7, height = 300;
  Preparing consumer(height, true);
  EXPECT_THROW(RelayEveryRow(consumer, width, height), std::runtime_error);
  EXPECT_EQ(consumer.taken.load(), 0);
}

}  // namespace
}  // namespace velmora::graphics
