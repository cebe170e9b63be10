// Integers and sample runs in the byte order of the file's TIFF data.
#pragma once

#include <cstdint>
#include <cstdio>

#include "front/decoder_state.hpp"

namespace tesmor {

constexpr std::uint16_t little_endian_mark = 0x4949;  // "II"

// Two bytes in the file's order; a byte missing at end of file reads as 0xFF.
std::uint16_t read_u16(const decoder_state& st, std::FILE* f);
// Four bytes in the file's order, as a signed 32-bit value; same end-of-file rule.
std::int32_t read_u32(const decoder_state& st, std::FILE* f);

// Reads count samples from the input into buffer in host order. Samples the file does not
// supply (both bytes) are set to 0 and st.samples_missing is raised.
void read_samples(decoder_state& st, std::uint16_t* buffer, std::size_t count);
// Moves the input forward over count samples that are not needed; samples past the end of
// the file raise st.samples_missing like a short read would.
void skip_samples(decoder_state& st, std::int64_t count);

// Whether the file's samples are stored in the host's byte order.
bool stored_in_host_order(const decoder_state& st);

// Exchanges the two bytes of each of count samples in place.
void swap_sample_bytes(std::uint16_t* samples, std::size_t count);

// The sample with its two bytes exchanged.
constexpr std::uint16_t swapped(std::uint16_t v) {
  return static_cast<std::uint16_t>(v << 8 | v >> 8);
}

// Positions the input at an absolute offset. An offset before the start of the file cannot
// be reached, so the stream is put at its end and every later read finds nothing.
void seek_to(std::FILE* f, std::int64_t offset);

}  // namespace tesmor
