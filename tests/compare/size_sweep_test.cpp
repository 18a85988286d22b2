// A sweep shared among threads gives, size for size, what it gives on one thread: the same
// thumbnails, references and figures, handed on in the order of the sizes; and a failure in
// the caller's hands stops it.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "compare/size_sweep.h"
#include "support/bmp_builder.h"
#include "support/png_builder.h"
#include "support/test_support.h"

namespace velmora::compare {
namespace {

// Packs a colour as 0xRRGGBB, each channel masked to a byte, so neighbouring pixels differ
// sharply. At (1, 1) red is 37 + 11 = 48, green 1 + 3 = 4 and blue 0, which makes 0x300400.
std::uint32_t BusyColor(int x, int y) {
  return static_cast<std::uint32_t>(((x * 37 + y * 11) & 0xFF) << 16 | ((x * y + 3 * y) & 0xFF) << 8 |
                                    ((x ^ y) * 29 & 0xFF));
}

// Opaque, and with partial transparency (its references carry alpha).
std::vector<std::string> Sources(const test::TempDir& dir) {
  const std::string bmp = dir.File("busy.bmp");
  test::WriteBytes(bmp, test::BmpBuilder(613, 411, 24).Pixels(BusyColor).Build());
  const std::string png = dir.File("clear.png");
  test::WriteBytes(png, test::MakePng(test::PatternPixels(301, 517, 6, 8, 7)));
  return {bmp, png};
}

struct Swept {
  int size;
  QualityReport report;
};

// Keeps the reports in the order the sweep hands them on, so an entry's place shows when it
// arrived. The vector is filled without a lock, which relies on the callback never running on two
// threads at once.
std::vector<Swept> Sweep(const std::string& path, const std::vector<int>& sizes, int threads) {
  std::vector<Swept> swept;
  SweepSizes(
      path, sizes,
      [&](int size, const QualityReport& report) {
        swept.push_back({size, report});
      },
      {}, threads);
  return swept;
}

// Compares with plain equality, even the doubles: sharing the work must not change a single bit.
// Two infinite PSNRs count as equal, while a NaN would fail.
void ExpectSameFigures(const ThumbnailFigures& a, const ThumbnailFigures& b, const std::string& where) {
  EXPECT_EQ(a.thumbnail.rgb, b.thumbnail.rgb) << where;
  EXPECT_EQ(a.reference.rgb, b.reference.rgb) << where;
  EXPECT_EQ(a.psnr, b.psnr) << where;
  EXPECT_EQ(a.ssim, b.ssim) << where;
}

TEST(SweepOnThreads, GivesWhatOneThreadGivesInTheOrderOfTheSizes) {
  test::TempDir dir;
  // Neither rising nor falling, so a sweep that handed its results on sorted by size would fail
  // the check of each entry's size.
  const std::vector<int> sizes = {220, 50, 137, 73, 74, 199};
  for (const std::string& path : Sources(dir)) {
    const std::vector<Swept> alone = Sweep(path, sizes, 1);
    // Fatal, because the loop below indexes this vector by the positions in sizes.
    ASSERT_EQ(alone.size(), sizes.size()) << path;
    for (int threads : {2, 3}) {
      const std::vector<Swept> shared = Sweep(path, sizes, threads);
      ASSERT_EQ(shared.size(), sizes.size()) << path;
      for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string where = path + " at " + std::to_string(sizes[i]) + " on " + std::to_string(threads);
        EXPECT_EQ(shared[i].size, sizes[i]) << where;
        EXPECT_EQ(shared[i].report.sourceHasTransparency, alone[i].report.sourceHasTransparency) << where;
        ExpectSameFigures(shared[i].report.smooth, alone[i].report.smooth, where + " smooth");
        ExpectSameFigures(shared[i].report.stretched, alone[i].report.stretched, where + " stretched");
      }
    }
  }
}

TEST(SweepOnThreads, WhatTheCallerThrowsStopsTheSweep) {
  test::TempDir dir;
  const std::string path = Sources(dir).front();
  const std::vector<int> sizes = {50, 60, 70, 80, 90, 100, 110};
  int reached = 0;
  EXPECT_THROW(SweepSizes(
                   path, sizes,
                   [&](int, const QualityReport&) {
                     // Throws on the second of seven reports, when sizes are still left to hand
                     // on.
                     if (++reached == 2) throw std::runtime_error("cancelled");
                   },
                   {}, 2),
               std::runtime_error);
  // A report handed on after the throw would have raised the count to 3 or more.
  EXPECT_EQ(reached, 2);
}

}  // namespace
}  // namespace velmora::compare
