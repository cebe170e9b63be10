#include "raw/input/byte_order.hpp"

#include <bit>

#include "raw/input/raw_input.hpp"

namespace tesmor {

namespace {

bool file_is_little_endian(const decoder_state& st) { return st.byte_order == little_endian_mark; }

// A missing byte reads as -1, of which the low 8 bits are kept: 0xFF.
std::uint32_t next_byte(const decoder_state& st) {
  return static_cast<std::uint32_t>(st.input_file->get()) & 0xFFu;
}

}  // namespace

std::uint16_t read_u16(const decoder_state& st) {
  const std::uint32_t b0 = next_byte(st);
  const std::uint32_t b1 = next_byte(st);
  return static_cast<std::uint16_t>(file_is_little_endian(st) ? b0 | b1 << 8 : b0 << 8 | b1);
}

std::int32_t read_i32(const decoder_state& st) {
  std::uint32_t b[4];
  for (auto& byte : b) byte = next_byte(st);
  const std::uint32_t v = file_is_little_endian(st) ? b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24
                                                    : b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
  return static_cast<std::int32_t>(v);
}

bool stored_in_host_order(const decoder_state& st) {
  return file_is_little_endian(st) == (std::endian::native == std::endian::little);
}

// A plain loop over 16-bit units, which the compiler turns into vector byte shuffles.
void swap_sample_bytes(std::uint16_t* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) samples[i] = swapped(samples[i]);
}

}  // namespace tesmor
