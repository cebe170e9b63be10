// The brightness scaling shared by the 16-bit writers.
#pragma once

#include <array>
#include <cstdint>

namespace tesmor {

using scale_table = std::array<std::uint16_t, 65536>;

// The output level of a sample times brightness: the exact double product truncated toward
// zero and limited to 65535; a product that is not a number (infinity times 0) gives 0.
constexpr std::uint16_t scaled_sample(float brightness, std::uint16_t sample) {
  const double product = static_cast<double>(brightness) * sample;
  if (!(product >= 0.0)) return 0;
  if (product >= 65535.0) return 65535;
  return static_cast<std::uint16_t>(product);
}

// The level of every possible sample, so that each sample costs one lookup.
inline void fill_scale_table(float brightness, scale_table& table) {
  for (std::size_t s = 0; s < table.size(); ++s) {
    table[s] = scaled_sample(brightness, static_cast<std::uint16_t>(s));
  }
}

}  // namespace tesmor
