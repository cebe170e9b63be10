// The spread of a benchmark's measurements: median and quartiles, as bench/run.sh reads them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench {

// The value a fraction q of the way through the sorted values, between neighbours.
inline double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, v.size() - 1);
  return v[below] + (at - static_cast<double>(below)) * (v[above] - v[below]);
}

// Prints the median, the lower and the upper quartile with the decimals, each followed by a
// space.
inline void print_spread(const std::vector<double>& v, int decimals) {
  for (const double q : {0.5, 0.25, 0.75}) std::printf("%.*f ", decimals, quantile(v, q));
}

}  // namespace bench
