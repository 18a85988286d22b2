// An arena hands out its block in turn and says when it has no more room; bitmaps drawn from it
// take their pixels there until it is full, then from the memory policy as before, and keep it
// alive for as long as they hold its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "graphics/core/bitmap.h"
#include "graphics/core/pixel_arena.h"

namespace velmora::graphics {
namespace {

TEST(PixelArena, HandsOutItsBlockInTurnUntilItIsFull) {
  PixelArena arena(1024);
  std::uint8_t* first = arena.Take(10);
  std::uint8_t* second = arena.Take(100);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second - first, 64);  // each piece starts a multiple of 64 bytes on
  EXPECT_EQ(PixelArena::Footprint(100), 128u);
  EXPECT_NE(arena.Take(1024 - 64 - 128), nullptr);  // exactly what is left
  EXPECT_EQ(arena.Take(1), nullptr);
  EXPECT_EQ(PixelArena(0).Take(1), nullptr);
}

// The pixels of each bitmap lie in the arena while it has room, are written and read as any
// bitmap's, and outlive the caller's hold on the arena.
TEST(PixelArena, BitmapsDrawFromItUntilItIsFullAndKeepItAlive) {
  std::weak_ptr<PixelArena> watch;
  TBitmap inside, outside;
  {
    auto arena = std::make_shared<PixelArena>(PixelArena::Footprint(20 * 4 * 10));
    watch = arena;
    inside.SetPixelArena(arena);
    inside.SetSize(20, 10);  // pfDevice: 4 bytes a pixel, white
    outside.SetPixelArena(arena);
    outside.SetSize(20, 10);  // no room left: from the memory policy
  }
  EXPECT_FALSE(watch.expired());
  for (int y = 0; y < 10; ++y) {
    for (std::uint8_t byte : inside.Row(y)) ASSERT_EQ(byte, 0xFF);
    for (std::uint8_t byte : outside.Row(y)) ASSERT_EQ(byte, 0xFF);
  }
  inside.MutableRow(3)[5] = 7;
  EXPECT_EQ(inside.Row(3)[5], 7);
  EXPECT_EQ(outside.Row(3)[5], 0xFF);
  const TBitmap copy = inside;  // shares the arena's bytes until one of them writes
  inside.MutableRow(3)[5] = 9;
  EXPECT_EQ(copy.Row(3)[5], 7);
  inside = TBitmap();
  EXPECT_FALSE(watch.expired());  // the copy still holds them
  outside = TBitmap();
  const_cast<TBitmap&>(copy) = TBitmap();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace velmora::graphics
