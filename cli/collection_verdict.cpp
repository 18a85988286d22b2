/*
 * Sorts a collection's pictures into overlapping groups and sums up each one. JudgeCollection
 * picks the members, Judge gathers their figures and counts the verdicts they already carry, and
 * SpreadOf sorts each list before Quantile reads it. HeadlineAt skips those figures and passes
 * verdicts and scalings on to compare for its sentence. Both take the scaling from ScalingAt, so
 * the words and the groups divide the pictures alike.
 */
#include "cli/collection_verdict.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "compare/verdict_sentence.h"

namespace velmora::cli {

namespace {

// Takes its own copy, since Quantile needs ascending order; Judge moves its lists in.
Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return Spread{Quantile(values, 0.25), Quantile(values, 0.5), Quantile(values, 0.75)};
}

GroupVerdict Judge(std::string key, const std::vector<const PictureFigures*>& pictures) {
  GroupVerdict group;
  group.key = std::move(key);
  group.count = static_cast<int>(pictures.size());
  std::vector<double> smoothSsim, smoothPsnr, stretchedSsim, stretchedPsnr;
  for (const PictureFigures* p : pictures) {
    smoothSsim.push_back(p->smoothSsim);
    smoothPsnr.push_back(p->smoothPsnr);
    stretchedSsim.push_back(p->stretchedSsim);
    stretchedPsnr.push_back(p->stretchedPsnr);
    // A verdict with robust unset counts as not robust, and an Equal one adds to neither method's
    // robust count.
    const int robust = p->verdict.robust.value_or(false) ? 1 : 0;
    switch (p->verdict.closer) {
      case compare::CloserMethod::Smooth: ++group.smooth.closer, group.smooth.robust += robust; break;
      case compare::CloserMethod::Stretched: ++group.stretched.closer, group.stretched.robust += robust; break;
      case compare::CloserMethod::Equal: ++group.equal; break;
    }
  }
  group.smooth.ssim = SpreadOf(std::move(smoothSsim));
  group.smooth.psnr = SpreadOf(std::move(smoothPsnr));
  group.stretched.ssim = SpreadOf(std::move(stretchedSsim));
  group.stretched.psnr = SpreadOf(std::move(stretchedPsnr));
  return group;
}

}  // namespace

double Quantile(const std::vector<double>& sorted, double p) {
  // For 10, 20, 30, 40 and p = 0.25 the index is 0.75, so the result lies three quarters of the
  // way from 10 to 20: 17.5. An empty list would wrap size() - 1 around.
  const double index = p * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(index));
  const double t = index - static_cast<double>(below);
  const double a = sorted[below];
  // Must come before the subtraction: with t = 0 and an infinite neighbour, span * t would be
  // infinity times zero, a NaN.
  if (t == 0 || below + 1 >= sorted.size()) return a;
  const double b = sorted[below + 1];
  // Two equal infinities would otherwise give a NaN span.
  if (a == b) return a;
  // Kept as separate steps, so that no compiler fuses them: the page's tests recompute the
  // same steps from --json and expect the same bits.
  const double span = b - a;
  const double step = span * t;
  return a + step;
}

// Halves round away from zero: 31.237 to 2 decimals goes through 3123.7 and 3124 to 31.24.
double RoundedFigure(double value, int decimals) {
  if (std::isinf(value)) return value;
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

std::vector<GroupVerdict> JudgeCollection(const std::vector<PictureFigures>& pictures, int size) {
  using Filter = std::function<bool(const PictureFigures&)>;
  const std::pair<const char*, Filter> groups[] = {
      {"all", [](const PictureFigures&) { return true; }},
      {"reduced", [size](const PictureFigures& p) { return ScalingAt(p.longerSide, size) == Scaling::Reduced; }},
      {"enlarged", [size](const PictureFigures& p) { return ScalingAt(p.longerSide, size) == Scaling::Enlarged; }},
      {"kept", [size](const PictureFigures& p) { return ScalingAt(p.longerSide, size) == Scaling::Kept; }},
      {"jpeg", [](const PictureFigures& p) { return p.kind == graphics::PictureKind::Jpeg; }},
      {"png", [](const PictureFigures& p) { return p.kind == graphics::PictureKind::Png; }},
      {"gif", [](const PictureFigures& p) { return p.kind == graphics::PictureKind::Gif; }},
      {"bmp", [](const PictureFigures& p) { return p.kind == graphics::PictureKind::Bitmap; }},
      {"transparent", [](const PictureFigures& p) { return p.transparent; }},
      {"opaque", [](const PictureFigures& p) { return !p.transparent; }},
  };
  std::vector<GroupVerdict> verdict;
  // A picture counts in each group it belongs to, so a transparent PNG also counts under "all".
  // The members point into pictures and serve only within this call.
  for (const auto& [key, belongs] : groups) {
    std::vector<const PictureFigures*> members;
    for (const PictureFigures& p : pictures) {
      if (belongs(p)) members.push_back(&p);
    }
    // Keeps empty groups out of the result and away from Quantile.
    if (!members.empty()) verdict.push_back(Judge(key, members));
  }
  return verdict;
}

std::string HeadlineAt(const std::vector<PictureFigures>& pictures, int size, double margin) {
  std::vector<compare::PictureVerdict> verdicts;
  std::vector<Scaling> scalings;
  // Both lists grow together, so one index means the same picture in each.
  for (const PictureFigures& p : pictures) {
    verdicts.push_back(p.verdict);
    scalings.push_back(ScalingAt(p.longerSide, size));
  }
  return compare::VerdictSentence(compare::TallyGroups(verdicts, scalings), margin);
}

}  // namespace velmora::cli
