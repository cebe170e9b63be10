/*
 * Decodes integers and 16-bit samples from a stdio stream by the byte-order mark held in the
 * decoder state. Integers are assembled byte by byte, so the host's order plays no part in them;
 * samples are read in bulk and exchanged afterwards if the two orders differ. Reads and skips both
 * advance the stream's own position, so calls must follow the file's layout.
 */
#include "raw/byte_order.hpp"

#include <sys/types.h>

#include <algorithm>
#include <bit>

namespace tesmor {

namespace {

// Any mark other than the little-endian one counts as big-endian.
bool file_is_little_endian(const decoder_state& st) { return st.byte_order == little_endian_mark; }

// getc's end-of-file value keeps only its low 8 bits, so a missing byte is 0xFF.
std::uint32_t next_byte(std::FILE* f) { return static_cast<std::uint32_t>(std::getc(f)) & 0xFFu; }

bool needs_swap(const decoder_state& st) {
  return file_is_little_endian(st) != (std::endian::native == std::endian::little);
}

}  // namespace

// Separate statements fix which byte is read first: 0x12 then 0x34 gives 0x3412 little-endian,
// 0x1234 big-endian.
std::uint16_t read_u16(const decoder_state& st, std::FILE* f) {
  const std::uint32_t b0 = next_byte(f);
  const std::uint32_t b1 = next_byte(f);
  return static_cast<std::uint16_t>(file_is_little_endian(st) ? b0 | b1 << 8 : b0 << 8 | b1);
}

std::int32_t read_u32(const decoder_state& st, std::FILE* f) {
  std::uint32_t b[4];
  for (auto& byte : b) byte = next_byte(f);
  const std::uint32_t v = file_is_little_endian(st) ? b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24
                                                    : b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
  return static_cast<std::int32_t>(v);
}

void read_samples(decoder_state& st, std::uint16_t* buffer, std::size_t count) {
  // With an element size of 2, fread counts whole samples, so a lone last byte is not in got.
  const std::size_t got = std::fread(buffer, 2, count, st.input_file.get());
  if (got < count) {
    std::fill(buffer + got, buffer + count, std::uint16_t{0});
    st.samples_missing = true;
  }
  // The zeros filled in above read the same in either order, so exchanging the first got samples
  // is enough.
  if (needs_swap(st)) swap_sample_bytes(buffer, got);
}

bool stored_in_host_order(const decoder_state& st) { return !needs_swap(st); }

// A plain loop over 16-bit units, which the compiler turns into vector byte shuffles.
void swap_sample_bytes(std::uint16_t* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) samples[i] = swapped(samples[i]);
}

void skip_samples(decoder_state& st, std::int64_t count) {
  std::FILE* f = st.input_file.get();
  const std::int64_t target = static_cast<std::int64_t>(ftello(f)) + 2 * count;
  // Seeking past the end succeeds without an error, so the shortfall has to be found by comparing
  // with the file size.
  if (target > st.file_size) st.samples_missing = true;
  fseeko(f, static_cast<off_t>(target), SEEK_SET);
}

void seek_to(std::FILE* f, std::int64_t offset) {
  if (offset < 0) {
    fseeko(f, 0, SEEK_END);
  } else {
    fseeko(f, static_cast<off_t>(offset), SEEK_SET);
  }
}

}  // namespace tesmor
