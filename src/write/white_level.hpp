// The white level of the 8-bit writer: where the brightest samples begin.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesmor {

// Returns the lower edge of the brightest bin of 16 sample values (sample >> 4) at which the
// samples counted from the top first number more than 1% of all (that share truncated to a
// whole number); 0 when no bin above the lowest gets there.
std::int32_t white_level(const std::uint16_t* samples, std::size_t count);

}  // namespace tesmor
