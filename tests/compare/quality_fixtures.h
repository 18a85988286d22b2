// Fixture picture pairs for the quality figures, built from recipes that
// make_quality_table.py implements independently (its docstring states them).
#pragma once

#include <limits>

#include "compare/rgb_image.h"

namespace velmora::compare::testing {

enum class Picture { Gradient, Checker, Texture, Flat };
enum class Change { Same, Noise, Shift, Invert, Darken };

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct QualityCase {
  const char* name;
  int width, height;
  Picture picture;
  Change change;
  int amount;  // noise amplitude or darkening
  unsigned seed;
  double psnr, ssim;  // as computed by the oracle
};

RgbImage MakePicture(Picture picture, int width, int height);
RgbImage ApplyChange(const RgbImage& image, Change change, int amount, unsigned seed);

}  // namespace velmora::compare::testing
