// The brightness scaling shared by the 16-bit writers.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tesmor {

// The output level of a sample times brightness: the exact double product truncated toward
// zero and limited to 65535; a product that is not a number (infinity times 0) gives 0.
constexpr std::uint16_t scaled_sample(float brightness, std::uint16_t sample) {
  const double product = static_cast<double>(brightness) * sample;
  if (!(product >= 0.0)) return 0;
  if (product >= 65535.0) return 65535;
  return static_cast<std::uint16_t>(product);
}

// Whether every sample keeps its value, as with brightness 1: the product of a sample up to
// 65534 stays below the next whole number (the double product of a float and a sample is
// exact), and 65535 reaches the limit. A brightness that is not a number keeps nothing.
// The gain of skipping the table: docs/performance.md, What each mechanism buys, "no 16-bit
// table at brightness 1".
constexpr bool keeps_every_sample(float brightness) {
  return brightness >= 1.0f && 65534.0 * static_cast<double>(brightness) < 65535.0;
}

// The level of every possible sample, so that each sample costs one lookup; no table is
// filled when every sample keeps its value.
struct scale_table {
  bool identity = false;
  std::array<std::uint16_t, 65536> levels;
};

inline void fill_scale_table(float brightness, scale_table& table) {
  table.identity = keeps_every_sample(brightness);
  if (table.identity) return;
  for (std::size_t s = 0; s < table.levels.size(); ++s) {
    table.levels[s] = scaled_sample(brightness, static_cast<std::uint16_t>(s));
  }
}

// Puts the levels of count samples at out, two bytes each, most significant first. Without
// the table (every sample keeping its value) the loop is a plain byte exchange, which the
// compiler turns into vector shuffles.
template <bool use_table>
void put_levels(const scale_table& table, const std::uint16_t* samples, std::size_t count,
                unsigned char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t v = use_table ? table.levels[samples[i]] : samples[i];
    const std::uint16_t first_high = std::endian::native == std::endian::little
                                         ? static_cast<std::uint16_t>(v << 8 | v >> 8)
                                         : v;
    std::memcpy(out + 2 * i, &first_high, 2);
  }
}

inline void put_levels(const scale_table& table, const std::uint16_t* samples, std::size_t count,
                       unsigned char* out) {
  if (table.identity) {
    put_levels<false>(table, samples, count, out);
  } else {
    put_levels<true>(table, samples, count, out);
  }
}

}  // namespace tesmor
