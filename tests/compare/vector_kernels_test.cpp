// Every vector kernel's fast version gives the bits of its plain version, over sizes that end
// inside and outside whole vectors, and the environment can force the plain ones: the figures
// are then the same on every processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <random>
#include <vector>

#include "compare/figure_kernels.h"
#include "compare/reference_resampler_kernels.h"
#include "compare/reference_resampler_model.h"
#include "compare/smooth_sweep_sink.h"
#include "compare/srgb_encoding.h"
#include "graphics/core/vector_kernels.h"
#include "graphics/png/png_row_converter.h"
#include "quality_fixtures.h"

namespace velmora::compare {
namespace {

using graphics::KernelVersion;

// The fast versions run only where the processor has them.
#define SKIP_WITHOUT_FAST_KERNELS() \
  if (!graphics::FastKernelsAvailable()) GTEST_SKIP() << "this processor has no fast kernels"

// Floats and doubles held equal bit for bit: a zero's sign and a not-a-number's bits count.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <class T>
std::vector<T> RandomValues(std::size_t n, T lo, T hi, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<T> values(n);
  if constexpr (std::is_floating_point_v<T>) {
    std::uniform_real_distribution<T> any(lo, hi);
    for (T& v : values) v = any(random);
  } else {
    std::uniform_int_distribution<std::uint64_t> any(lo, hi);
    for (T& v : values) v = static_cast<T>(any(random));
  }
  return values;
}

TEST(VectorKernels, TheEnvironmentCanForceThePlainOnes) {
  const char* plain = std::getenv("VELMORA_PLAIN_KERNELS");
  if (plain != nullptr && std::string(plain) == "1") {
    EXPECT_EQ(graphics::ChosenKernels(), KernelVersion::Plain);
  } else {
    EXPECT_EQ(graphics::ChosenKernels(), graphics::FastKernelsAvailable() ? KernelVersion::Fast : KernelVersion::Plain);
  }
  const auto& pair = SumOfSquaresKernels();
  EXPECT_EQ(pair.Chosen(), pair.For(graphics::ChosenKernels()));
}

TEST(VectorKernels, SumOfSquares) {
  SKIP_WITHOUT_FAST_KERNELS();
  for (const std::size_t n : {0u, 1u, 31u, 32u, 33u, 1000u, 100003u}) {
    const auto a = RandomValues<std::uint8_t>(n, 0, 255, 1), b = RandomValues<std::uint8_t>(n, 0, 255, 2);
    EXPECT_EQ(SumOfSquaresKernels().plain(a.data(), b.data(), n), SumOfSquaresKernels().fast(a.data(), b.data(), n))
        << n;
  }
}

// Sizes with sides under the full window, at it, just past it, and of every width modulo 4.
struct PictureSize {
  int width, height;
};
constexpr PictureSize kSsimSizes[] = {{1, 1},   {3, 200}, {200, 3},   {11, 11}, {12, 13}, {40, 33},  {41, 34},
                                      {42, 35}, {43, 36}, {200, 150}, {201, 7}, {7, 201}, {97, 211}, {220, 219}};

TEST(VectorKernels, Ssim) {
  SKIP_WITHOUT_FAST_KERNELS();
  using testing::Change;
  using testing::Picture;
  for (const PictureSize s : kSsimSizes) {
    for (const Picture picture : {Picture::Texture, Picture::Gradient, Picture::Checker}) {
      const RgbImage a = testing::MakePicture(picture, s.width, s.height);
      const RgbImage b = testing::ApplyChange(a, Change::Noise, 20, 3);
      const RgbImage c = testing::ApplyChange(a, Change::Shift, 1, 4);
      const double plain = SsimKernels().plain(a, b), fast = SsimKernels().fast(a, b);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(fast))
          << s.width << "x" << s.height << ": " << plain << " against " << fast;
      EXPECT_EQ(SsimKernels().fast(a, a), 1.0) << s.width << "x" << s.height;
      const auto plainTwo = SsimAgainstOneKernels().plain(b, c, a), fastTwo = SsimAgainstOneKernels().fast(b, c, a);
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(plainTwo[i]), std::bit_cast<std::uint64_t>(fastTwo[i]))
            << s.width << "x" << s.height << " picture " << i;
      }
      EXPECT_EQ(fastTwo[0], SsimKernels().fast(b, a));
    }
  }
}

TEST(VectorKernels, EncodeRgbaRow) {
  SKIP_WITHOUT_FAST_KERNELS();
  for (const std::size_t width : {0u, 1u, 7u, 8u, 9u, 1001u}) {
    const auto red = RandomValues<float>(width, -0.1f, 1.1f, 5), green = RandomValues<float>(width, 0.0f, 1.0f, 6);
    const auto blue = RandomValues<float>(width, 0.0f, 0.01f, 7), weight = RandomValues<float>(width, -0.1f, 1.2f, 8);
    const float* const planes[4] = {red.data(), green.data(), blue.data(), weight.data()};
    for (const bool alpha : {false, true}) {
      std::vector<std::uint8_t> plain(width * 4), fast(width * 4);
      EncodeRgbaRowKernels().plain(planes, alpha, width, plain.data());
      EncodeRgbaRowKernels().fast(planes, alpha, width, fast.data());
      EXPECT_EQ(plain, fast) << width << (alpha ? " with alpha" : "");
    }
  }
}

// Source and thumbnail lengths, boxes and pads as the resampler asks for them: shrinking with
// and without boxes, enlarging, a length of one.
struct TapsCase {
  int src, dst, box, pad;
};
constexpr TapsCase kTapsCases[] = {{1000, 50, 2, 8},  {1000, 50, 1, 1},  {37, 200, 1, 8},  {6000, 17, 44, 1},
                                   {6000, 17, 44, 8}, {5, 5, 1, 8},      {1, 220, 1, 8},   {220, 1, 27, 1},
                                   {4000, 219, 2, 8}, {4000, 219, 2, 1}, {333, 111, 1, 8}, {7, 3, 1, 1}};

TEST(VectorKernels, ComputeTaps) {
  SKIP_WITHOUT_FAST_KERNELS();
  // Every filter a reference is made with: the verdict's own and the two that say whether it is robust.
  for (const ReferenceFilter filter :
       {ReferenceFilter::Mitchell, ReferenceFilter::Lanczos3, ReferenceFilter::AreaAverage}) {
    for (const TapsCase c : kTapsCases) {
      std::pmr::monotonic_buffer_resource memory;
      const resampling::Taps plain =
          resampling::ComputeTapsKernels().plain(c.src, c.dst, c.box, c.pad, filter, &memory);
      const resampling::Taps fast = resampling::ComputeTapsKernels().fast(c.src, c.dst, c.box, c.pad, filter, &memory);
      const auto plainWeights = std::vector<float>(plain.weights.begin(), plain.weights.end());
      const auto fastWeights = std::vector<float>(fast.weights.begin(), fast.weights.end());
      EXPECT_TRUE(plain.first == fast.first && plain.count == fast.count && plain.offset == fast.offset)
          << c.src << " to " << c.dst << ", filter " << static_cast<int>(filter);
      EXPECT_TRUE(SameBits(plainWeights, fastWeights))
          << c.src << " to " << c.dst << ", filter " << static_cast<int>(filter);
    }
  }
}

TEST(VectorKernels, FilterPlanesAcross) {
  SKIP_WITHOUT_FAST_KERNELS();
  for (const TapsCase c : kTapsCases) {
    if (c.pad != resampling::kAcrossPad) continue;
    std::pmr::monotonic_buffer_resource memory;
    const resampling::Taps taps =
        resampling::ComputeTaps(c.src, c.dst, c.box, c.pad, ReferenceFilter::Mitchell, &memory);
    const int boxed = (c.src + c.box - 1) / c.box;
    // Each plane as the resampler holds it: the boxed values, then zeros for the padding to read.
    const std::size_t stride = static_cast<std::size_t>(boxed) + resampling::kAcrossPad;
    std::vector<float> in = RandomValues<float>(4 * stride, 0.0f, 50.0f, static_cast<unsigned>(c.src));
    for (std::size_t p = 0; p < 4; ++p) {
      std::fill(in.begin() + static_cast<std::ptrdiff_t>(p * stride + static_cast<std::size_t>(boxed)),
                in.begin() + static_cast<std::ptrdiff_t>((p + 1) * stride), 0.0f);
    }
    for (const int channels : {3, 4}) {
      const auto width = static_cast<std::size_t>(c.dst);
      std::vector<float> plain(4 * width), fast(4 * width);
      resampling::FilterPlanesAcrossKernels().plain(taps, in.data(), stride, channels, plain.data(), width);
      resampling::FilterPlanesAcrossKernels().fast(taps, in.data(), stride, channels, fast.data(), width);
      EXPECT_TRUE(SameBits(plain, fast)) << c.src << " to " << c.dst << ", " << channels << " channels";
    }
  }
}

// Jobs as the schedule makes them: sorted by their number of taps, the most first, all ending on
// the newest row, so that neighbours share their rows and are made in pairs; and one of rows of
// its own.
TEST(VectorKernels, FilterDown) {
  SKIP_WITHOUT_FAST_KERNELS();
  for (const std::size_t rowFloats : {1u, 7u, 8u, 63u, 64u, 65u, 100u, 1003u}) {
    constexpr int kRows = 12;
    std::vector<std::vector<float>> rows;
    for (int r = 0; r < kRows; ++r) rows.push_back(RandomValues<float>(rowFloats, -1.0f, 30.0f, 10u + r));
    std::vector<const float*> tapRows;
    for (const auto& row : rows) tapRows.push_back(row.data());
    const auto weights = RandomValues<float>(kRows, -0.1f, 0.6f, 99);
    const auto run = [&](resampling::FilterDownFunction filter) {
      std::vector<std::vector<float>> out(6, std::vector<float>(rowFloats));
      std::vector<resampling::DownJob> jobs;
      for (int j = 0; j < 5; ++j)
        jobs.push_back({&tapRows[static_cast<std::size_t>(j)], weights.data() + j, kRows - j,
                        out[static_cast<std::size_t>(j)].data()});
      jobs.push_back({&tapRows[1], weights.data(), 3, out[5].data()});  // rows of its own
      filter(jobs, rowFloats);
      std::vector<float> all;
      for (const auto& o : out) all.insert(all.end(), o.begin(), o.end());
      return all;
    };
    EXPECT_TRUE(SameBits(run(resampling::FilterDownKernels().plain), run(resampling::FilterDownKernels().fast)))
        << rowFloats << " floats a row";
  }
}

TEST(VectorKernels, SweepRow) {
  SKIP_WITHOUT_FAST_KERNELS();
  for (const std::size_t values : {0u, 1u, 3u, 4u, 5u, 17u, 1000u}) {
    const auto counts32 = RandomValues<std::uint32_t>(values, 1, 1u << 24, 21);
    const auto start = RandomValues<std::uint32_t>(values, 0, 0xFFFFFFFFu, 22);
    std::vector<double> counts(values);
    std::vector<std::uint32_t> end(values);
    std::mt19937 random(23);
    for (std::size_t i = 0; i < values; ++i) {
      counts[i] = counts32[i];
      // A block sum of bytes, often a whole number and a half times its count.
      const std::uint64_t sum = i % 3 == 0
                                    ? (counts32[i] * std::uint64_t{255}) / 2
                                    : std::uniform_int_distribution<std::uint64_t>(0, 255ull * counts32[i])(random);
      end[i] = static_cast<std::uint32_t>(start[i] + sum);
    }
    std::vector<std::uint8_t> plain(values), fast(values);
    SweepRowKernels().plain(end.data(), start.data(), counts.data(), plain.data(), values);
    SweepRowKernels().fast(end.data(), start.data(), counts.data(), fast.data(), values);
    EXPECT_EQ(plain, fast) << values;
  }
}

TEST(VectorKernels, SwapRedBlue3) {
  SKIP_WITHOUT_FAST_KERNELS();
  for (const int count : {0, 1, 5, 6, 7, 11, 100, 1001}) {
    const auto in = RandomValues<std::uint8_t>(static_cast<std::size_t>(count) * 3, 0, 255, 31);
    // One byte past the row, that neither version may touch.
    std::vector<std::uint8_t> plain(in.size() + 1, 0xA5), fast(in.size() + 1, 0xA5);
    graphics::png::SwapRedBlue3Kernels().plain(in.data(), plain.data(), count);
    graphics::png::SwapRedBlue3Kernels().fast(in.data(), fast.data(), count);
    EXPECT_EQ(plain, fast) << count;
    EXPECT_EQ(fast.back(), 0xA5) << count;
  }
}

}  // namespace
}  // namespace velmora::compare
