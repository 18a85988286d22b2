// Whether a thumbnail enlarges its picture, and by what factor: the figures of an enlargement
// judge another job (making up pixels) than those of a reduction, so they say so.
#pragma once

#include <algorithm>

namespace velmora::compare {

// The thumbnail size over the picture's longer side, the factor both methods scale by; 0 for
// an empty picture.
inline double ThumbnailScale(int width, int height, int thumbSize) {
  const int longer = std::max(width, height);
  return longer > 0 ? double(thumbSize) / double(longer) : 0.0;
}

inline bool Enlarges(double scale) { return scale > 1.0; }

}  // namespace velmora::compare
