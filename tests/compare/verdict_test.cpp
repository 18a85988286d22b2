// What the figures say about a picture and a collection: the margin within which the two
// methods are equal, the sentence by group, a thumbnail kept at its size scored as exact, a
// transparent picture judged as seen on the page, the same pixels scored alike whatever file
// holds them and whichever way its rows come, and a mask pixel half covered kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "compare/enlargement.h"
#include "compare/picture_verdict.h"
#include "compare/size_sweep.h"
#include "compare/thumbnail_quality.h"
#include "compare/thumbnail_references.h"
#include "compare/verdict_sentence.h"
#include "support/bmp_builder.h"
#include "support/png_builder.h"
#include "support/test_support.h"

namespace velmora::compare {
namespace {

// --- The margin ---------------------------------------------------------------------------

struct CloserCase {
  const char* name;
  double smooth, stretched, margin;
  CloserMethod closer;
};

class Closer : public ::testing::TestWithParam<CloserCase> {};

TEST_P(Closer, OnlyByMoreThanTheMarginAtThePrintedDigits) {
  const CloserCase& c = GetParam();
  EXPECT_EQ(CloserOf(c.smooth, c.stretched, c.margin), c.closer);
}

INSTANTIATE_TEST_SUITE_P(
    Margins, Closer,
    ::testing::Values(CloserCase{"WideGap", 0.9820, 0.6170, kDefaultMargin, CloserMethod::Smooth},
                      CloserCase{"WideGapTheOtherWay", 0.6170, 0.9820, kDefaultMargin, CloserMethod::Stretched},
                      CloserCase{"InsideTheNoise", 0.9731, 0.9690, kDefaultMargin, CloserMethod::Equal},
                      // Exactly the margin apart, as printed: not more, so equal.
                      CloserCase{"ExactlyTheMargin", 0.9731, 0.9681, kDefaultMargin, CloserMethod::Equal},
                      CloserCase{"OneDigitPast", 0.9732, 0.9681, kDefaultMargin, CloserMethod::Smooth},
                      // 0.97314 and 0.96815 print as 0.9731 and 0.9682: judged as printed.
                      CloserCase{"RoundedFirst", 0.97314, 0.96815, 0.0048, CloserMethod::Smooth},
                      CloserCase{"NoMarginSameDigits", 0.97314, 0.97306, 0, CloserMethod::Equal},
                      CloserCase{"NoMargin", 0.9732, 0.9731, 0, CloserMethod::Smooth}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureVerdict, RobustWhenEveryReferenceGivesTheSameAnswer) {
  const SsimPair agree[] = {{0.95, 0.80}, {0.94, 0.81}, {0.96, 0.79}};
  const PictureVerdict robust = JudgePicture(agree, kDefaultMargin);
  EXPECT_EQ(robust.closer, CloserMethod::Smooth);
  EXPECT_EQ(robust.robust, true);
  EXPECT_DOUBLE_EQ(robust.gap, 0.15);
  // The area average finds the two within the margin.
  const SsimPair disagree[] = {{0.95, 0.93}, {0.95, 0.94}, {0.951, 0.948}};
  EXPECT_EQ(JudgePicture(disagree, kDefaultMargin).robust, false);
  // One reference only: nothing said about robustness.
  EXPECT_FALSE(JudgePicture(std::span(agree, 1), kDefaultMargin).robust.has_value());
}

// --- The sentence -------------------------------------------------------------------------

PictureVerdict Verdict(CloserMethod closer, bool robust, double gap) { return PictureVerdict{closer, robust, gap}; }

TEST(VerdictSentence, ReductionsAndEnlargementsApartWithTheMedianGap) {
  std::vector<PictureVerdict> verdicts;
  std::vector<Scaling> scalings;
  const auto add = [&](Scaling s, PictureVerdict v, int times) {
    for (int i = 0; i < times; ++i) verdicts.push_back(v), scalings.push_back(s);
  };
  add(Scaling::Enlarged, Verdict(CloserMethod::Stretched, true, -0.0120), 20);
  add(Scaling::Enlarged, Verdict(CloserMethod::Stretched, false, -0.0300), 4);
  add(Scaling::Enlarged, Verdict(CloserMethod::Smooth, true, 0.0400), 13);
  add(Scaling::Enlarged, Verdict(CloserMethod::Equal, true, 0.0010), 3);
  add(Scaling::Reduced, Verdict(CloserMethod::Smooth, true, 0.2100), 52);
  add(Scaling::Reduced, Verdict(CloserMethod::Smooth, false, 0.0100), 2);
  add(Scaling::Reduced, Verdict(CloserMethod::Equal, false, 0.0020), 1);
  const std::vector<GroupTally> groups = TallyGroups(verdicts, scalings);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(VerdictSentence(groups, kDefaultMargin),
            "Reductions (55 pictures): ScaleImage is closer on 54 (52 robust), by a median 0.2100 SSIM, 1 equal; "
            "enlargements (40): StretchDraw is closer on 24 (20 robust), by a median 0.0120 SSIM, "
            "ScaleImage on 13 (13 robust), 3 equal.");
}

TEST(VerdictSentence, ALonePictureAndAGroupOfTies) {
  const PictureVerdict one[] = {Verdict(CloserMethod::Smooth, true, 0.365)};
  const Scaling reduced[] = {Scaling::Reduced};
  EXPECT_EQ(VerdictSentence(TallyGroups(one, reduced), kDefaultMargin),
            "Reduction: ScaleImage is closer, by 0.3650 SSIM, under every reference.");
  const PictureVerdict ties[] = {Verdict(CloserMethod::Equal, true, 0), Verdict(CloserMethod::Equal, true, 0)};
  const Scaling kept[] = {Scaling::Kept, Scaling::Kept};
  EXPECT_EQ(VerdictSentence(TallyGroups(ties, kept), kDefaultMargin),
            "Kept at their size (2 pictures): equal on all 2.");
  EXPECT_EQ(VerdictSentence({}, kDefaultMargin), "");
}

// --- Pictures -----------------------------------------------------------------------------

std::uint32_t Noise(int x, int y) {
  std::uint32_t v = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
  v ^= v >> 13;
  v *= 0xC2B2AE3Du;
  return (v ^ (v >> 16)) & 0xFFFFFF;
}

std::uint32_t Checker(int x, int y) { return (x + y) % 2 ? 0xFFFFFF : 0; }

// A 24-bit picture as a PNG (rows top-down, or interlaced) with the colours of pixel.
std::vector<std::uint8_t> Png(int width, int height, std::uint32_t (*pixel)(int, int), bool interlaced = false) {
  test::PngPixels p{width, height, 2, 8, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixel(x, y);
      p.samples.insert(p.samples.end(),
                       {std::uint16_t(c >> 16), std::uint16_t(c >> 8 & 0xFF), std::uint16_t(c & 0xFF)});
    }
  }
  test::PngFileOptions options;
  options.interlaced = interlaced;
  return test::MakePng(p, options);
}

struct KeptCase {
  const char* name;
  int width, height;
  std::uint32_t (*pixel)(int, int);
  int size;
};

class KeptAtItsSize : public ::testing::TestWithParam<KeptCase> {};

// Both thumbnails of a picture at its own size are copies of it: the reference is the picture.
TEST_P(KeptAtItsSize, ScoresAsAnExactCopy) {
  const KeptCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File("kept.png");
  test::WriteBytes(path, Png(c.width, c.height, c.pixel));
  const QualityReport report = MeasureSize(path, c.size);
  for (const ThumbnailFigures* f : {&report.smooth, &report.stretched}) {
    EXPECT_TRUE(std::isinf(f->psnr)) << f->psnr;
    EXPECT_EQ(f->ssim, 1.0);
  }
  const PictureVerdict verdict = JudgeReport(report, kDefaultMargin);
  EXPECT_EQ(verdict.closer, CloserMethod::Equal);
  EXPECT_EQ(verdict.robust, true);
}

INSTANTIATE_TEST_SUITE_P(Pictures, KeptAtItsSize,
                         ::testing::Values(KeptCase{"Noise150x100", 150, 100, Noise, 150},
                                           KeptCase{"Checkerboard100x150", 100, 150, Checker, 150},
                                           KeptCase{"Checkerboard50x50", 50, 50, Checker, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Verdict, AFlatPictureIsEqualAtEverySize) {
  test::TempDir dir;
  const std::string path = dir.File("flat.png");
  test::WriteBytes(path, Png(300, 200, [](int, int) { return std::uint32_t{0x6080A0}; }));
  for (const int size : {50, 137, 220}) {
    const QualityReport report = MeasureSize(path, size);
    const PictureVerdict verdict = JudgeReport(report, kDefaultMargin);
    EXPECT_EQ(verdict.closer, CloserMethod::Equal) << size;
    EXPECT_EQ(verdict.robust, true) << size;
  }
}

// An opaque red disc on a transparent field: ScaleImage's thumbnail has a black surround,
// StretchDraw's a white one. Against its own backdrop each looks right; on a white page,
// which the verdict goes by, the black surround is what a person sees.
TEST(Verdict, ATransparentDiscIsJudgedAsSeenOnWhite) {
  test::TempDir dir;
  const std::string path = dir.File("disc.png");
  test::PngPixels p{120, 120, 6, 8, {}};
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool inside = (x - 60) * (x - 60) + (y - 60) * (y - 60) < 40 * 40;
      p.samples.insert(p.samples.end(), {200, 30, 30, std::uint16_t(inside ? 255 : 0)});
    }
  }
  test::WriteBytes(path, test::MakePng(p));
  const QualityReport report = MeasureSize(path, 60);
  ASSERT_TRUE(report.sourceHasTransparency);
  ASSERT_TRUE(report.smoothSeen && report.stretchedSeen);
  EXPECT_GT(report.smooth.ssim, 0.9);  // against its own black backdrop
  EXPECT_LT(report.smoothSeen->ssim, report.stretchedSeen->ssim - 0.1);
  EXPECT_EQ(JudgeReport(report, kDefaultMargin).closer, CloserMethod::Stretched);
  // On a black page the black surround is right.
  FigureSettings black;
  black.page = {0, 0, 0};
  const QualityReport onBlack = MeasureSize(path, 60, black);
  EXPECT_GT(onBlack.smoothSeen->ssim, onBlack.stretchedSeen->ssim);
}

// --- The same pixels, whatever holds them -------------------------------------------------

struct Printed {
  std::string smooth, stretched;
  friend bool operator==(const Printed&, const Printed&) = default;
};

std::string Digits(const ThumbnailFigures& f) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.4f", f.psnr, f.ssim);
  return text;
}

std::ostream& operator<<(std::ostream& out, const Printed& p) { return out << p.smooth << " / " << p.stretched; }

std::uint32_t Stripes(int x, int y) {
  return static_cast<std::uint32_t>(((x * 29 + y / 7) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | ((x ^ (y / 13)) & 0xFF));
}

// A thin picture (a shrink of 16 times or more along its height, where rows are boxed) as a
// bottom-up and a top-down bitmap, a PNG and an interlaced PNG (read whole): the same figures
// to the printed digit at each size, streamed and read whole (a size the sweep cannot take
// makes it read the picture whole).
TEST(SamePixels, GiveTheSameFiguresWhateverTheFileAndTheRowOrder) {
  constexpr int kWidth = 65, kHeight = 6500;
  test::TempDir dir;
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
      {"up.bmp", test::BmpBuilder(kWidth, kHeight, 24).Pixels(Stripes).Build()},
      {"down.bmp", test::BmpBuilder(kWidth, kHeight, 24).TopDown().Pixels(Stripes).Build()},
      {"plain.png", Png(kWidth, kHeight, Stripes)},
      {"interlaced.png", Png(kWidth, kHeight, Stripes, true)},
  };
  // 50 px is a size it cannot take (its shorter side would be 0).
  const int sizes[] = {50, 130, 220};
  const int made[] = {130, 220};
  std::vector<std::vector<Printed>> figures;
  for (const auto& [name, bytes] : files) {
    const std::string path = dir.File(name);
    test::WriteBytes(path, bytes);
    std::vector<Printed> at;
    std::vector<int> failed;
    SweepSizes(
        path, sizes,
        [&](int, const QualityReport& r) {
          at.push_back({Digits(r.smooth), Digits(r.stretched)});
        },
        [&](int size, const std::string&) { failed.push_back(size); });
    EXPECT_EQ(failed, std::vector<int>{50}) << name;
    ASSERT_EQ(at.size(), std::size(made)) << name;
    figures.push_back(at);
    for (std::size_t i = 0; i < std::size(made); ++i) {
      const QualityReport alone = MeasureSize(path, made[i]);
      EXPECT_EQ(at[i], (Printed{Digits(alone.smooth), Digits(alone.stretched)})) << name << " " << made[i];
    }
  }
  for (std::size_t f = 1; f < figures.size(); ++f) EXPECT_EQ(figures[f], figures[0]) << files[f].first;
}

// --- A mask pixel half covered ------------------------------------------------------------

// Columns opaque and transparent in turn, halved: every inner reference pixel is exactly half
// covered, and at least half covered keeps its colour.
TEST(MaskOntoWhite, APixelHalfCoveredKeepsItsColour) {
  constexpr int kWidth = 200, kHeight = 4;
  const ReferenceRequest requests[] = {{{kWidth / 2, kHeight / 2}, kMaskOntoWhite}};
  for (const ReferenceFilter filter :
       {ReferenceFilter::Mitchell, ReferenceFilter::Lanczos3, ReferenceFilter::AreaAverage}) {
    ReferenceRequest request = requests[0];
    request.size.filter = filter;
    ThumbnailReferences references(kWidth, kHeight, std::span(&request, 1));
    std::vector<std::uint8_t> row(kWidth * 3), mask(kWidth / 8);
    for (int x = 0; x < kWidth; ++x) row[static_cast<std::size_t>(x) * 3 + 2] = 200;  // red
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = 0x55;                     // odd columns transparent
    for (int y = 0; y < kHeight; ++y) references.AddMaskedRow(y, row.data(), 3, mask);
    const RgbImage reference = references.Reference(0);
    for (int x = 3; x < reference.width - 3; ++x) {
      EXPECT_NE(reference.Row(0)[static_cast<std::size_t>(x) * 3 + 1], 255) << static_cast<int>(filter) << " " << x;
    }
  }
}

}  // namespace
}  // namespace velmora::compare
