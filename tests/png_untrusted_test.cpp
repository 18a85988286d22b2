// Untrusted PNG input: sizes that a small file cannot fill, decompression bombs, huge chunk
// lengths and counts. This program replaces operator new, plain and aligned (large blocks
// come aligned to 2 MiB pages), to see the largest single allocation that loading a file
// makes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/png/png_image.h"
#include "support/png_builder.h"

namespace {
std::atomic<std::size_t> gLargestAllocation{0};

void Record(std::size_t size) {
  std::size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
  while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}
}  // namespace

void* operator new(std::size_t size) {
  Record(size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  Record(size);
  void* p = nullptr;
  if (posix_memalign(&p, static_cast<std::size_t>(alignment), size == 0 ? 1 : size) == 0) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace velmora::graphics {
namespace {

using test::PngBuilder;

constexpr std::size_t kMiB = 1024 * 1024;

// Loads the file; returns the failure's text (empty on success) and the largest allocation.
std::string Load(const std::vector<std::uint8_t>& file, std::size_t& largest) {
  TPngImage png;
  gLargestAllocation = 0;
  std::string failure;
  try {
    png.LoadFromBytes(file);
  } catch (const PictureError& e) {
    failure = e.what();
  }
  largest = gLargestAllocation;
  return failure;
}

std::vector<std::uint8_t> Zeros(std::size_t n) { return std::vector<std::uint8_t>(n, 0); }

struct BoundCase {
  const char* name;
  std::uint32_t width, height;
  int depth, colorType;
  std::size_t rawBytes;  // what the tiny IDAT inflates to
  std::string message;
};

class HeaderBeyondData : public ::testing::TestWithParam<BoundCase> {};

// A header that the pixel budget allows but that the image data cannot fill: the reader
// says so without allocating the picture.
TEST_P(HeaderBeyondData, FailsWithoutAllocatingThePicture) {
  const BoundCase& c = GetParam();
  const auto file = PngBuilder()
                        .Chunk("IHDR", test::IhdrData(c.width, c.height, c.depth, c.colorType))
                        .Idat(test::Deflate(Zeros(c.rawBytes), 9))
                        .Iend()
                        .Bytes();
  std::size_t largest = 0;
  EXPECT_EQ(Load(file, largest), c.message);
  EXPECT_LT(largest, kMiB);
}

INSTANTIATE_TEST_SUITE_P(TinyData, HeaderBeyondData,
                         ::testing::Values(
                             // 16384 x 16384 is within the budget; RGBA at 16 bits would be 2 GiB to inflate into.
                             BoundCase{"Rgba16Square", 16384, 16384, 16, 6, 100, msg::kPngMissingParts},
                             // 1 MiB of zeros deflates to about 1 KiB: still far short of 65535 x 4096 RGB.
                             BoundCase{"WideRgb", 65535, 4096, 8, 2, kMiB, msg::kPngMissingParts},
                             // Beyond the pixel budget the header alone decides.
                             BoundCase{"Largest", 65535, 65535, 8, 2, 10,
                                       msg::Format(msg::kPictureTooLarge, 65535, 65535,
                                                   static_cast<unsigned long long>(kDefaultPixelBudget))}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UntrustedPng, BrokenDataBeyondTheBoundStillGetsTheZlibMessage) {
  const auto file =
      PngBuilder().Chunk("IHDR", test::IhdrData(16384, 16384, 8, 2)).Idat({0x78, 0x9C, 0x07, 0x00}).Iend().Bytes();
  std::size_t largest = 0;
  EXPECT_EQ(Load(file, largest), std::string(msg::kPngZlibError) + "data error (-3)");
  EXPECT_LT(largest, kMiB);
}

// The bound must never refuse real data: zeros at the best compression come closest to it.
TEST(UntrustedPng, HighlyCompressedDataThatFillsThePictureLoads) {
  test::PngPixels pixels{2048, 2048, 0, 1, {}};
  pixels.samples.assign(2048u * 2048u, 0);
  const auto stream = test::EncodeImageData(pixels, false, 0, 9);
  const std::size_t rawBytes = 2048u * 257u;
  ASSERT_GT(rawBytes, 980 * stream.size()) << "the fixture should come within a few percent of the bound";
  const auto file = PngBuilder().Chunk("IHDR", test::IhdrData(2048, 2048, 1, 0)).Idat(stream).Iend().Bytes();
  std::size_t largest = 0;
  EXPECT_EQ(Load(file, largest), "");
  // The picture itself is seen, so the other tests' small largest allocations mean something.
  EXPECT_GE(largest, 2048u * 2048u * 3u);
}

// A decompression bomb: a tiny picture whose data inflates to 32 MiB. Only what the
// picture needs is inflated.
TEST(UntrustedPng, ABombInflatesNoFurtherThanThePicture) {
  const auto rows = test::FilteredRows(test::PatternPixels(8, 8, 2, 8, 5), false, 0);
  auto raw = rows;
  raw.resize(32 * kMiB, 0);
  const auto file = PngBuilder().Chunk("IHDR", test::IhdrData(8, 8, 8, 2)).Idat(test::Deflate(raw, 9)).Iend().Bytes();
  raw = {};
  std::size_t largest = 0;
  EXPECT_EQ(Load(file, largest), "");
  EXPECT_LT(largest, kMiB);
}

TEST(UntrustedPng, AChunkLengthAbove2To31IsADamagedChunk) {
  for (std::uint32_t length : {0x80000000u, 0xFFFFFFFFu}) {
    auto file = PngBuilder().Chunk("IHDR", test::IhdrData(1, 1, 8, 0)).Bytes();
    file.insert(file.end(),
                {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                 static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 'I', 'D', 'A', 'T'});
    file.resize(file.size() + 100, 0);
    std::size_t largest = 0;
    EXPECT_EQ(Load(file, largest), msg::kPngCrcError);
    EXPECT_LT(largest, kMiB);
  }
}

// Half a million chunks: read one after the other, none kept.
TEST(UntrustedPng, HugeNumbersOfChunksCostNoMemory) {
  const auto pixels = test::PatternPixels(3, 3, 0, 8, 2);
  const auto stream = test::EncodeImageData(pixels, false);
  PngBuilder builder;
  builder.Chunk("IHDR", test::IhdrData(3, 3, 8, 0));
  for (int i = 0; i < 250000; ++i) builder.Chunk("tEXt", {});
  builder.Idat(stream, 1);  // one IDAT chunk per compressed byte
  for (int i = 0; i < 250000; ++i) builder.Chunk("zzZz", {});
  builder.Iend();
  std::size_t largest = 0;
  EXPECT_EQ(Load(builder.Bytes(), largest), "");
  EXPECT_LT(largest, 64 * 1024);
}

}  // namespace
}  // namespace velmora::graphics
