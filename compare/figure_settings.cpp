/*
 * Names the page colour in words for pure white and black, otherwise in uppercase hex: {255, 0,
 * 16} gives "#FF0010".
 */
#include "compare/figure_settings.h"

#include <cstdio>

namespace velmora::compare {

std::string DescribePage(const PageColor& page) {
  if (page == kWhitePage) return "white";
  if (page == PageColor{0, 0, 0}) return "black";
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", page[0], page[1], page[2]);
  return hex;
}

}  // namespace velmora::compare
