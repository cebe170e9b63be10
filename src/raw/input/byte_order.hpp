// Integers in the byte order of the file's TIFF data, and the byte order of its samples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "front/base/decoder_state.hpp"

namespace tesmor {

constexpr std::uint16_t little_endian_mark = 0x4949;  // "II"

// Returns two bytes of the input in the file's order; a byte missing at end of file reads as 0xFF.
std::uint16_t read_u16(const decoder_state& st);
// Returns four bytes in the file's order as a signed 32-bit value, so that one of 2^31 or more
// comes out negative; same end-of-file rule.
std::int32_t read_i32(const decoder_state& st);

// Returns whether the file's samples are stored in the host's byte order.
bool stored_in_host_order(const decoder_state& st);

// Returns the sample with its two bytes exchanged.
constexpr std::uint16_t swapped(std::uint16_t v) {
  return static_cast<std::uint16_t>(v << 8 | v >> 8);
}

// Exchanges the two bytes of each of count samples in place.
void swap_sample_bytes(std::uint16_t* samples, std::size_t count);

}  // namespace tesmor
