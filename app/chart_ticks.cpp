#include "chart_ticks.h"

#include <algorithm>
#include <cmath>

namespace velmora::app {

ChartTicks RoundTicks(double low, double high, int most) {
  most = std::max(most, 1);
  if (!(high > low)) high = low + (low == 0 ? 1 : std::abs(low) * 0.1);
  // The smallest of 1, 2 and 5 times a power of ten that covers the range in `most` steps.
  const double rough = (high - low) / most;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (;;) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      step = factor * power;
      const double first = std::floor(low / step + 1e-9) * step, last = std::ceil(high / step - 1e-9) * step;
      if (std::lround((last - first) / step) <= most) {
        ChartTicks ticks;
        ticks.low = first;
        ticks.high = last;
        const long count = std::lround((last - first) / step);
        // Each tick from the integer count of steps, so that none drifts off its round value.
        const long firstIndex = std::lround(first / step);
        for (long i = 0; i <= count; ++i) ticks.values.push_back(double(firstIndex + i) * step);
        ticks.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
        return ticks;
      }
    }
    power *= 10;
  }
}

}  // namespace velmora::app
