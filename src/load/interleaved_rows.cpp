#include <algorithm>
#include <cstring>

#include "front/base/kept_buffer.hpp"
#include "load/loaders.hpp"
#include "raw/input/byte_order.hpp"
#include "raw/input/sample_reader.hpp"

namespace tesmor {

namespace {

// A raster row, in host order, from its raw row in the file's order.
void take_row(const std::uint16_t* raw, std::uint16_t* out, std::size_t width, bool swap) {
  if (!swap) {
    std::memcpy(out, raw, 2 * width);
    return;
  }
  for (std::size_t col = 0; col < width; ++col) out[col] = swapped(raw[col]);
}

// Rows too wide for the block: every odd raw row read straight into its raster row, every
// even one passed over.
void load_row_by_row(decoder_state& st, std::size_t width, std::size_t height) {
  constexpr std::size_t rows_per_call = 64;
  sample_run runs[2 * rows_per_call];
  for (std::size_t first = 0; first < height; first += rows_per_call) {
    const std::size_t rows = std::min(rows_per_call, height - first);
    for (std::size_t j = 0; j < rows; ++j) {
      runs[2 * j] = {nullptr, width};
      runs[2 * j + 1] = {st.raster + (first + j) * width, width};
    }
    read_samples(st, runs, 2 * rows);
  }
}

// Whole pairs of raw rows that the block holds: 0 for rows too wide for it.
std::size_t pairs_per_band(std::size_t width) {
  return width == 0 ? 0 : block_bytes / (2 * width * sizeof(std::uint16_t));
}

}  // namespace

load_bands interleaved_bands(const decoder_state& st) {
  const auto pairs = pairs_per_band(static_cast<std::size_t>(st.width));
  return {pairs, std::int64_t{2} * 2 * st.width * st.height};
}

// The raw rows come in bands as large as the block, every row of them, the passed-over ones
// too: one read for a band costs the system less than one for each kept row, and the band is
// still in cache when its odd rows are copied into the raster.
void load_interleaved_rows(decoder_state& st) {
  const std::size_t width = static_cast<std::size_t>(st.width);
  const std::size_t height = static_cast<std::size_t>(st.height);
  const std::size_t pair_samples = 2 * width;
  const std::size_t band_pairs = pairs_per_band(width);
  if (band_pairs == 0) {
    load_row_by_row(st, width, height);
    return;
  }
  const bool swap = !stored_in_host_order(st);
  kept_buffer own;
  auto* band = static_cast<std::uint16_t*>(block_memory(st, own, out_of_memory_in::main));
  for (std::size_t first = 0; first < height; first += band_pairs) {
    const std::size_t pairs = std::min(band_pairs, height - first);
    const sample_run run{band, pairs * pair_samples};
    read_samples(st, &run, 1, sample_order::file);
    std::uint16_t* const rows = band_rows(st, first);
    for (std::size_t j = 0; j < pairs; ++j) {
      take_row(band + j * pair_samples + width, rows + j * width, width, swap);
    }
    band_done(st, pairs);
  }
}

}  // namespace tesmor
