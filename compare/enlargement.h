// Whether a thumbnail enlarges its picture, and by what factor: the figures of an enlargement
// judge another job (making up pixels) than those of a reduction, so they say so.
#pragma once

#include <algorithm>
#include <string>

namespace velmora::compare {

// The thumbnail size over the picture's longer side, the factor both methods scale by; 0 for
// an empty picture.
inline double ThumbnailScale(int width, int height, int thumbSize) {
  const int longer = std::max(width, height);
  return longer > 0 ? double(thumbSize) / double(longer) : 0.0;
}

inline bool Enlarges(double scale) { return scale > 1.0; }

// The same factor in hundredths, rounded half up from the whole numbers themselves: 3.125
// (200 over 64) is 313 wherever it is shown, where rounding the double would give 3.12 in one
// printf and 3.13 in another. 0 for an empty picture.
long long ScaleHundredths(int width, int height, int thumbSize);

// "3.13": the factor as the window, the tool and the report page write it.
std::string ScaleText(int width, int height, int thumbSize);

// Whether a thumbnail of this size reduces a picture whose longer side is longerSide, keeps
// it at its own size or enlarges it: the three groups a verdict is given for, since the two
// methods fare oppositely in reductions and enlargements.
enum class Scaling { Reduced, Kept, Enlarged };
inline Scaling ScalingAt(int longerSide, int size) {
  if (longerSide > size) return Scaling::Reduced;
  if (longerSide < size) return Scaling::Enlarged;
  return Scaling::Kept;
}

}  // namespace velmora::compare
