#include "compare/enlargement.h"

#include <cstdio>

namespace velmora::compare {

long long ScaleHundredths(int width, int height, int thumbSize) {
  const long long longer = std::max(width, height);
  if (longer <= 0 || thumbSize <= 0) return 0;
  // round(100 * size / longer) with the half going up: (200 * size + longer) / (2 * longer).
  return (200LL * thumbSize + longer) / (2 * longer);
}

std::string ScaleText(int width, int height, int thumbSize) {
  const long long hundredths = ScaleHundredths(width, height, thumbSize);
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return text;
}

}  // namespace velmora::compare
