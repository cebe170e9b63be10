// The white level of the 8-bit writer: where the brightest samples begin.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tesmor {

// Room for the white level's counts, one for each bin of 16 sample values: more than a small
// stack should hold, so the caller lends it.
using white_level_counts = std::array<std::uint64_t, 65536 / 16>;

// Returns the lower edge of the brightest bin of 16 sample values (sample >> 4) at which the
// samples counted from the top first number more than 1% of all (that share truncated to a
// whole number); 0 when no bin above the lowest gets there. What counts holds before and
// after does not matter.
std::int32_t white_level(const std::uint16_t* samples, std::size_t count,
                         white_level_counts& counts);

}  // namespace tesmor
