// The values a chart's axis is labelled at: round numbers (1, 2 or 5 times a power of ten
// apart) that cover the data, so that a reader takes a value off the axis at a glance.
// Qt-free, so that tests give it ranges without a screen.
#pragma once

#include <vector>

namespace velmora::app {

struct ChartTicks {
  double low = 0, high = 1;    // the axis' ends: the first and the last tick
  std::vector<double> values;  // from low to high, one step apart
  int decimals = 0;            // enough to tell the ticks apart, and no more
};

// At most `most` steps (at least 1) from a multiple of the step at or below `low` to one at
// or above `high`. An empty or inverted range is widened to one step around `low`.
ChartTicks RoundTicks(double low, double high, int most);

}  // namespace velmora::app
