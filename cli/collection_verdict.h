// The verdict of a run over a collection at one size: for each method the median and
// quartiles of its SSIM and PSNR, and on how many pictures it is the closer one, for all
// pictures and for groups of them (reductions, enlargements, each kind, transparent and
// opaque sources). The report's page shows these numbers; it computes none of its own.
#pragma once

#include <string>
#include <vector>

#include "compare/enlargement.h"
#include "compare/picture_verdict.h"
#include "graphics/picture.h"

namespace velmora::cli {

// One picture's figures at one size, as --json prints them (SSIM to 4 decimals, PSNR to 2,
// +infinity for a thumbnail equal to its reference), so that anyone can recompute the
// verdict from that output.
// For a transparent picture the figures are those as seen on the page, which its verdict goes
// by.
struct PictureFigures {
  graphics::PictureKind kind = graphics::PictureKind::None;
  bool transparent = false;
  int longerSide = 0;  // the source's
  double smoothSsim = 0, smoothPsnr = 0;
  double stretchedSsim = 0, stretchedPsnr = 0;
  compare::PictureVerdict verdict;
};

// The first quartile, median and third quartile, each by linear interpolation between the
// two nearest ranks (at p (n - 1) of the sorted values, counting from 0).
struct Spread {
  double q1 = 0, median = 0, q3 = 0;
};

struct MethodVerdict {
  Spread ssim, psnr;
  int closer = 0;  // pictures on which this method is the closer one (compare::CloserOf)
  int robust = 0;  // of those, the ones every reference agrees on
};

struct GroupVerdict {
  std::string key;  // "all", "reduced", "enlarged", "kept", "jpeg", "png", "gif", "bmp", "transparent", "opaque"
  int count = 0;
  MethodVerdict smooth, stretched;
  int equal = 0;  // pictures on which neither is closer by more than the margin
};

// p in [0, 1] of values sorted in ascending order (not empty). An infinite value stays
// infinite; no NaN arises between two infinities.
double Quantile(const std::vector<double>& sorted, double p);

// A value rounded to the given number of decimals, as --json prints it.
double RoundedFigure(double value, int decimals);

using compare::Scaling;
using compare::ScalingAt;

// The groups at one size, "all" first and then only those with pictures, in the order of the
// keys above.
std::vector<GroupVerdict> JudgeCollection(const std::vector<PictureFigures>& pictures, int size);

// The verdict at one size in words (compare::VerdictSentence): reductions, pictures kept at
// their size and enlargements apart.
std::string HeadlineAt(const std::vector<PictureFigures>& pictures, int size, double margin);

}  // namespace velmora::cli
