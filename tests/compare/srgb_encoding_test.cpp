// The row encoder of the references: eight pixels at a time where the processor allows gives
// the bytes one pixel at a time gives, over values at and around every step of the encoded
// scale, beyond both ends, not numbers, and alphas from vanishing to whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "compare/srgb_encoding.h"

namespace velmora::compare {
namespace {

// Values at and beside every step of the scale (the midpoints of encoded bytes), then random
// ones, then the awkward ones.
std::vector<float> Values() {
  std::vector<float> values;
  for (int b = 0; b <= 256; ++b) {
    const double encoded = (b - 0.5) / 255.0;
    const double linear = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    const float step = static_cast<float>(linear);
    values.insert(values.end(), {step, std::nextafter(step, 0.0f), std::nextafter(step, 2.0f)});
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
  for (int i = 0; i < 5000; ++i) values.push_back(unit(random));
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  values.insert(values.end(), {0.0f, -0.0f, 1.0f, nan, inf, -inf, 1e-30f, -1e-30f, 7.0f});
  return values;
}

TEST(SrgbEncoding, EightAtATimeGivesWhatOneAtATimeGives) {
  if (!graphics::FastKernelsAvailable()) GTEST_SKIP() << "this processor has no fast kernels";
  const std::vector<float> values = Values();
  const std::size_t width = values.size();
  std::vector<float> red(values), green(width), blue(width), weight(width);
  std::mt19937 random(9);
  std::uniform_int_distribution<std::size_t> any(0, width - 1);
  const std::vector<float> weights = {
      0.0f, -0.25f, 1e-40f, 1e-20f, 0.5f, 1.0f, 1.0000001f, 1.5f, std::numeric_limits<float>::quiet_NaN()};
  for (std::size_t x = 0; x < width; ++x) {
    green[x] = values[any(random)];
    blue[x] = values[any(random)];
    weight[x] = x % 3 ? weights[x % weights.size()] : values[any(random)];
  }
  const float* const planes[4] = {red.data(), green.data(), blue.data(), weight.data()};
  for (bool alpha : {false, true}) {
    std::vector<std::uint8_t> fast(width * 4), plain(width * 4);
    EncodeRgbaRowKernels().fast(planes, alpha, width, fast.data());
    EncodeRgbaRowPortable(planes, alpha, 0, width, plain.data());
    for (std::size_t i = 0; i < fast.size(); ++i) {
      ASSERT_EQ(fast[i], plain[i]) << "pixel " << i / 4 << " channel " << i % 4 << " alpha " << alpha;
    }
  }
}

TEST(SrgbEncoding, EachValueTakesTheNearestEncodedByte) {
  // Opaque: byte b's own linear value comes back as b; values beyond the scale clamp.
  std::vector<float> red;
  for (int b = 0; b < 256; ++b) {
    const double encoded = b / 255.0;
    red.push_back(static_cast<float>(encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4)));
  }
  red.insert(red.end(), {-1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()});
  const std::vector<float> zero(red.size(), 0.0f);
  const float* const planes[4] = {red.data(), zero.data(), zero.data(), nullptr};
  std::vector<std::uint8_t> out(red.size() * 4);
  EncodeRgbaRow(planes, false, red.size(), out.data());
  for (int b = 0; b < 256; ++b) EXPECT_EQ(out[static_cast<std::size_t>(b) * 4], b);
  EXPECT_EQ(out[256 * 4], 0);
  EXPECT_EQ(out[257 * 4], 255);
  EXPECT_EQ(out[258 * 4], 0);
  for (std::size_t i = 3; i < out.size(); i += 4) EXPECT_EQ(out[i], 255);
}

}  // namespace
}  // namespace velmora::compare
