// The 8-bit writer's output level of every sample value at a scale.
#pragma once

#include <array>
#include <cstdint>

namespace tesmor {

using level_table = std::array<std::uint8_t, 65536>;

// The level of r = sample / scale: the BT.709 transfer curve scaled by 256, truncated and
// limited to 255; a ratio that is not a number gives 0.
std::uint8_t curve_level(double r);

// Entry i becomes curve_level(i / scale), with the division in double.
void fill_level_table(float scale, level_table& table);

}  // namespace tesmor
