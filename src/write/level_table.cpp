#include "write/level_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tesmor {

namespace {

constexpr std::size_t sample_values = std::tuple_size_v<level_table>;

// Where each level begins on the curve, as a ratio: level L is reached from L / 1152 on the
// linear part (up to 20) and from ((L / 256 + 0.099) / 1.099) ^ (1 / 0.45) on the power part.
// Only a guess: the table is checked against curve_level at every boundary.
using level_starts = std::array<double, 256>;

level_starts curve_inverse() {
  level_starts starts{};
  for (std::size_t level = 1; level < starts.size(); ++level) {
    const double v = static_cast<double>(level) / 256.0;
    starts[level] = v <= 0.018 * 4.5 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1.0 / 0.45);
  }
  return starts;
}

// The first sample value from which the level would reach level by the inverse curve,
// between first and sample_values (none).
std::size_t guessed_start(double start_ratio, double scale, std::size_t first) {
  const double at = std::ceil(start_ratio * scale);
  if (!(at < static_cast<double>(sample_values))) return sample_values;  // also NaN
  return std::max(first, static_cast<std::size_t>(std::max(at, 0.0)));
}

}  // namespace

// BT.709 transfer curve scaled by 256, not 255, so that full scale lands just above the
// largest level and is clipped to it.
std::uint8_t curve_level(double r) {
  const double v = r <= 0.018 ? r * 4.5 * 256.0 : (std::pow(r, 0.45) * 1.099 - 0.099) * 256.0;
  if (!(v >= 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<std::uint8_t>(v);
}

// The levels never decrease from one sample value to the next, so the table is runs of equal
// levels: each run's end is guessed from the inverse curve and then moved until curve_level
// itself confirms it on both sides: about two curve values a level instead of one a sample.
// Its gain: docs/performance.md, What each mechanism buys, "8-bit table filled level by level".
void fill_level_table(float scale, level_table& table) {
  static const level_starts starts = curve_inverse();
  const double s = scale;
  const auto level_of = [s](std::size_t i) { return curve_level(static_cast<double>(i) / s); };
  std::size_t first = 0;  // of the current run
  std::uint8_t level = level_of(0);
  while (level < 255) {
    const std::uint8_t next = level + 1;
    // end: the first sample value past first whose level reaches next; at_end its level.
    std::size_t end = guessed_start(starts[next], s, first + 1);
    std::uint8_t at_end = end < sample_values ? level_of(end) : next;
    if (at_end >= next) {
      while (end > first + 1) {
        const std::uint8_t below = level_of(end - 1);
        if (below < next) break;
        --end;
        at_end = below;
      }
    } else {
      do {
        ++end;
      } while (end < sample_values && (at_end = level_of(end)) < next);
    }
    std::fill(table.begin() + static_cast<std::ptrdiff_t>(first),
              table.begin() + static_cast<std::ptrdiff_t>(end), level);
    if (end == sample_values) return;
    first = end;
    level = at_end;
  }
  std::fill(table.begin() + static_cast<std::ptrdiff_t>(first), table.end(), level);
}

}  // namespace tesmor
