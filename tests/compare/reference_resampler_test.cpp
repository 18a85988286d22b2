// The streamed reference against the whole-picture one: the figures a thumbnail gets against
// each stay within 0.05 dB (PSNR) and 0.001 (SSIM; 0.005 for a thumbnail with a side under
// the 11-pixel window; 0.1 dB and 0.0025 for an enlargement) over the test corpora and made
// pictures, at the smallest, a middle and the largest thumbnail size, and rows may come
// bottom-up as a bitmap gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "compare/flattening.h"
#include "compare/quality.h"
#include "compare/reference_resampler.h"
#include "compare/thumbnail_quality.h"
#include "graphics/picture.h"
#include "support/reference_thumbnail.h"
#include "support/source_rgba.h"
#include "thumbnail/thumbnail.h"

namespace velmora::compare {
namespace {

using test::Backdrop;
using test::MakeReferenceThumbnail;
using test::ResampleReference;

constexpr double kPsnrTolerance = 0.05;  // dB
constexpr double kSsimTolerance = 0.001;
// A thumbnail with a side shorter than the SSIM window (11 pixels) averages a few windows.
constexpr double kNarrowSsimTolerance = 0.005;
// An enlargement is filtered with Catmull-Rom, which reproduces the picture's own pixels and
// overshoots at edges more than Mitchell: the resizer's own rounding (its encoder and its
// clamping of an overshooting alpha) weighs more, up to 0.002 SSIM on the corpora.
constexpr double kEnlargedPsnrTolerance = 0.1;  // dB
constexpr double kEnlargedSsimTolerance = 0.0025;

// Varied content with soft and sharp parts and partial transparency.
RgbaImage Busy(int width, int height, bool opaque) {
  RgbaImage image = MakeRgbaImage(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.Row(y)[static_cast<std::size_t>(x) * 4];
      p[0] = static_cast<std::uint8_t>(128 + 120 * std::sin(x * 0.02 + y * 0.013));
      p[1] = static_cast<std::uint8_t>((x / 37 + y / 23) % 2 ? 230 : 20);
      p[2] = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
      p[3] =
          opaque ? 255 : static_cast<std::uint8_t>(x < width / 3 ? 0 : (x < 2 * width / 3 ? (y * 255) / height : 255));
    }
  }
  return image;
}

RgbaImage Copy(const RgbaView& view) {
  RgbaImage image;
  image.width = view.width;
  image.height = view.height;
  image.rgba.assign(view.rgba.begin(), view.rgba.end());
  return image;
}

RgbaImage Streamed(const RgbaImage& source, ReferenceSize size, bool bottomUp) {
  const ReferenceSize sizes[] = {size};
  ReferenceResampler resampler(source.width, source.height, sizes);
  for (int i = 0; i < source.height; ++i) {
    const int y = bottomUp ? source.height - 1 - i : i;
    resampler.AddRow(y, source.Row(y).data(), ReferenceResampler::Layout::Rgba);
  }
  EXPECT_TRUE(resampler.Done());
  return Copy(resampler.Image(0));
}

// A thumbnail to score: the source's pixels picked nearest, drawn over grey, as a method would.
RgbImage PickedThumbnail(const RgbaImage& source, ReferenceSize size) {
  RgbImage out = MakeRgbImage(size.width, size.height);
  for (int y = 0; y < size.height; ++y) {
    const auto in = source.Row(static_cast<int>(static_cast<long long>(y) * source.height / size.height));
    for (int x = 0; x < size.width; ++x) {
      const std::uint8_t* p = &in[static_cast<std::size_t>(static_cast<long long>(x) * source.width / size.width) * 4];
      for (std::size_t c = 0; c < 3; ++c) {
        out.Row(y)[static_cast<std::size_t>(x) * 3 + c] =
            static_cast<std::uint8_t>((p[c] * p[3] + 128 * (255 - p[3])) / 255);
      }
    }
  }
  return out;
}

bool BinaryAlpha(const RgbaImage& image) {
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] != 0 && image.rgba[i] != 255) return false;
  }
  return true;
}

// The figures of a picked thumbnail against both references, every flattening. The mask
// flattens sources whose pixels are either transparent or opaque (a transparent colour, a GIF);
// on partial alpha its threshold would turn a rounding into a whole pixel's difference.
::testing::AssertionResult FiguresAgree(const RgbaImage& source, ReferenceSize size) {
  const RgbaImage whole = ResampleReference(source, size.width, size.height);
  std::vector<Flattening> flattenings = {kOverBlack, kOntoWhite};
  if (BinaryAlpha(source)) flattenings.push_back(kMaskOntoWhite);
  for (bool bottomUp : {false, true}) {
    const RgbaImage streamed = Streamed(source, size, bottomUp);
    const RgbImage thumbnail = PickedThumbnail(source, size);
    for (const Flattening& flattening : flattenings) {
      const RgbImage a = Flatten(whole, flattening), b = Flatten(streamed, flattening);
      const double psnrA = Psnr(thumbnail, a), psnrB = Psnr(thumbnail, b);
      const double ssimA = Ssim(thumbnail, a), ssimB = Ssim(thumbnail, b);
      const bool enlarged = size.width > source.width || size.height > source.height;
      const bool psnrOk = (std::isinf(psnrA) && std::isinf(psnrB)) ||
                          std::fabs(psnrA - psnrB) <= (enlarged ? kEnlargedPsnrTolerance : kPsnrTolerance);
      const bool narrow = size.width < 11 || size.height < 11;
      const double ssimTolerance = narrow ? kNarrowSsimTolerance : (enlarged ? kEnlargedSsimTolerance : kSsimTolerance);
      if (!psnrOk || std::fabs(ssimA - ssimB) > ssimTolerance) {
        return ::testing::AssertionFailure()
               << source.width << "x" << source.height << " to " << size.width << "x" << size.height
               << (bottomUp ? " bottom-up" : "") << " " << DescribeFlattening(flattening) << ": PSNR " << psnrA
               << " against " << psnrB << ", SSIM " << ssimA << " against " << ssimB;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The sizes both methods give a picture at the smallest, a middle and the largest setting,
// and a far smaller one, where the boxes are widest.
std::vector<ReferenceSize> SizesFor(int width, int height) {
  std::vector<ReferenceSize> sizes;
  for (int longer : {50, 120, 220}) {
    const bool wide = width >= height;
    const int shorter =
        std::max(1, static_cast<int>(std::lround(double(longer) * (wide ? height : width) / (wide ? width : height))));
    sizes.push_back(wide ? ReferenceSize{longer, shorter} : ReferenceSize{shorter, longer});
  }
  return sizes;
}

struct MadeCase {
  const char* name;
  int width, height;
  bool opaque;
};

class StreamedReferenceMade : public ::testing::TestWithParam<MadeCase> {};

TEST_P(StreamedReferenceMade, FiguresMatchTheWholePictureReference) {
  const MadeCase& c = GetParam();
  const RgbaImage source = Busy(c.width, c.height, c.opaque);
  for (const ReferenceSize& size : SizesFor(c.width, c.height)) EXPECT_TRUE(FiguresAgree(source, size));
}

INSTANTIATE_TEST_SUITE_P(Pictures, StreamedReferenceMade,
                         ::testing::Values(MadeCase{"Photo1500x1000", 1500, 1000, true},
                                           MadeCase{"Translucent1200x900", 1200, 900, false},
                                           MadeCase{"Tall333x1000", 333, 1000, true}, MadeCase{"Tiny7x5", 7, 5, false},
                                           MadeCase{"OneRow300x1", 300, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class StreamedReferenceCorpus : public ::testing::TestWithParam<const char*> {};

// Every picture of the corpus that loads, at the sizes above.
TEST_P(StreamedReferenceCorpus, FiguresMatchTheWholePictureReference) {
  int measured = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(VELMORA_CORPORA) + "/" + GetParam())) {
    const std::string path = entry.path().string();
    const graphics::PictureKind kind = thumbnail::ChoosePictureKind(path);
    if (!entry.is_regular_file() || kind == graphics::PictureKind::None) continue;
    RgbaImage source;
    try {
      const auto picture = graphics::CreatePicture(kind);
      picture->LoadFromFile(path);
      // The suites' pictures are small; a screen claiming 65535 x 65535 is left out.
      if (picture->Width() > 4000 || picture->Height() > 4000) continue;
      source = test::SourceRgba(*picture);
    } catch (const std::exception&) {
      continue;  // a damaged file of the suite
    }
    if (source.width < 1 || source.height < 1) continue;
    ++measured;
    for (const ReferenceSize& size : SizesFor(source.width, source.height)) {
      EXPECT_TRUE(FiguresAgree(source, size)) << path;
    }
  }
  EXPECT_GT(measured, 10);
}

INSTANTIATE_TEST_SUITE_P(Corpora, StreamedReferenceCorpus,
                         ::testing::Values("pngsuite", "bmpsuite", "gif-test-suite", "jpeg"), [](const auto& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

// Several sizes from one pass give what each gives alone.
TEST(StreamedReference, ManySizesFromOnePass) {
  const RgbaImage source = Busy(640, 480, false);
  const std::vector<ReferenceSize> sizes = {{50, 38}, {200, 150}, {220, 165}, {200, 150}, {9, 7}, {700, 525}};
  ReferenceResampler together(source.width, source.height, sizes);
  for (int y = 0; y < source.height; ++y) together.AddRow(y, source.Row(y).data(), ReferenceResampler::Layout::Rgba);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(Copy(together.Image(i)).rgba, Streamed(source, sizes[i], false).rgba) << sizes[i].width;
  }
}

// Rows without alpha carry three channels instead of four: the reference is the same up to the
// rounding of the sums, opaque, and rows with alpha are refused.
TEST(StreamedReference, ThreeChannelsWithoutAlphaGiveTheFourChannelReference) {
  const RgbaImage source = Busy(900, 700, true);
  const std::vector<ReferenceSize> sizes = {{220, 171}, {50, 39}, {9, 7}, {1200, 933}};
  ReferenceResampler withAlpha(source.width, source.height, sizes);
  ReferenceResampler colorsOnly(source.width, source.height, sizes, false);
  for (int y = 0; y < source.height; ++y) {
    withAlpha.AddRow(y, source.Row(y).data(), ReferenceResampler::Layout::Rgba);
    colorsOnly.AddRow(y, source.Row(y).data(), ReferenceResampler::Layout::Rgbx);
  }
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto a = withAlpha.Image(i).rgba;
    const auto b = colorsOnly.Image(i).rgba;
    ASSERT_EQ(a.size(), b.size());
    int worst = 0;
    for (std::size_t k = 0; k < a.size(); ++k) worst = std::max(worst, std::abs(int{a[k]} - int{b[k]}));
    EXPECT_LE(worst, 1) << sizes[i].width;
    for (std::size_t k = 3; k < b.size(); k += 4) ASSERT_EQ(b[k], 255) << sizes[i].width;
  }
  ReferenceResampler refusing(source.width, source.height, sizes, false);
  EXPECT_THROW(refusing.AddRow(0, source.Row(0).data(), ReferenceResampler::Layout::Rgba), std::logic_error);
}

TEST(StreamedReference, RowsOutOfOrderAreRefused) {
  const RgbaImage source = Busy(10, 10, true);
  const ReferenceSize sizes[] = {{5, 5}};
  ReferenceResampler resampler(10, 10, sizes);
  resampler.AddRow(0, source.Row(0).data(), ReferenceResampler::Layout::Rgba);
  EXPECT_THROW(resampler.AddRow(2, source.Row(2).data(), ReferenceResampler::Layout::Rgba), std::logic_error);
  EXPECT_THROW(resampler.Image(0), std::logic_error);
}

}  // namespace
}  // namespace velmora::compare
