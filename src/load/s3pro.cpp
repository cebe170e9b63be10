#include <algorithm>

#include "front/base/kept_buffer.hpp"
#include "load/layouts.hpp"
#include "load/loaders.hpp"
#include "raw/input/byte_order.hpp"
#include "raw/input/sample_reader.hpp"

namespace tesmor {

namespace {

constexpr std::size_t samples_per_column = s3pro_samples_per_column;
// A whole raw row: the camera table asserts that its S3Pro rows are s3pro_width wide.
constexpr std::size_t raw_row_capacity = samples_per_column * std::size_t{s3pro_width};
// Raw rows read at once: as many as the block holds, few system calls and still in cache for
// the copy.
constexpr std::size_t rows_per_read = block_bytes / (2 * raw_row_capacity);

// The odd samples of a raw row, put in host order on the way.
template <bool swap>
void take_odd_samples(const std::uint16_t* raw, std::uint16_t* out, std::size_t width) {
  for (std::size_t col = 0; col < width; ++col) {
    out[col] = swap ? swapped(raw[2 * col + 1]) : raw[2 * col + 1];
  }
}

}  // namespace

load_bands s3pro_bands(const decoder_state& st) {
  const std::int64_t raw_row_bytes = std::int64_t{2} * s3pro_samples_per_column * st.width;
  return {rows_per_read, raw_row_bytes * st.height};
}

void load_s3pro(decoder_state& st) {
  const std::size_t width = static_cast<std::size_t>(st.width);
  const std::size_t height = static_cast<std::size_t>(st.height);
  const std::size_t raw_row = samples_per_column * width;
  const bool swap = !stored_in_host_order(st);
  kept_buffer own;
  auto* buffer = static_cast<std::uint16_t*>(block_memory(st, own, out_of_memory_in::main));
  for (std::size_t first = 0; first < height; first += rows_per_read) {
    const std::size_t rows = std::min(rows_per_read, height - first);
    const sample_run run{buffer, rows * raw_row};
    read_samples(st, &run, 1, sample_order::file);
    std::uint16_t* const band = band_rows(st, first);
    for (std::size_t j = 0; j < rows; ++j) {
      std::uint16_t* out = band + j * width;
      if (swap) {
        take_odd_samples<true>(buffer + j * raw_row, out, width);
      } else {
        take_odd_samples<false>(buffer + j * raw_row, out, width);
      }
    }
    band_done(st, rows);
  }
}

}  // namespace tesmor
