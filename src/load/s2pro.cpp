#include <algorithm>

#include "load/loaders.hpp"
#include "raw/byte_order.hpp"
#include "raw/sample_reader.hpp"

namespace tesmor {

namespace {

constexpr std::int64_t gap_samples = 141376 / 2;  // between data_offset and the first raw row
constexpr std::size_t raw_row_samples = 2944;
// Raw rows gathered before they are stored, so that each raster row receives a run of 32
// neighbouring columns, a whole cache line, at once instead of one sample per pass over the
// whole raster; the rows come in one read of about 188 KiB.
constexpr std::size_t block_rows = 32;

// Raw row first + j of the block lands in column width - 1 - first - j: each raster row
// takes sample 2 i + 1 of every raw row in the block, in reverse order.
template <bool swap>
void store_block(const std::uint16_t (*block)[raw_row_samples], std::size_t rows,
                 std::uint16_t* raster, std::size_t width, std::size_t height, std::size_t first) {
  for (std::size_t i = 0; i < height; ++i) {
    std::uint16_t* out = raster + i * width + (width - first - rows);
    for (std::size_t j = 0; j < rows; ++j) {
      const std::uint16_t v = block[j][2 * i + 1];
      out[rows - 1 - j] = swap ? swapped(v) : v;
    }
  }
}

}  // namespace

void load_s2pro(decoder_state& st) {
  const std::size_t width = static_cast<std::size_t>(st.width);
  const std::size_t height = static_cast<std::size_t>(st.height);
  if (2 * height > raw_row_samples) return;
  skip_samples(st, gap_samples);

  const bool swap = !stored_in_host_order(st);
  std::uint16_t block[block_rows][raw_row_samples];
  sample_reader reader(st);
  for (std::size_t first = 0; first < width; first += block_rows) {
    const std::size_t rows = std::min(block_rows, width - first);
    const sample_run run{&block[0][0], rows * raw_row_samples};
    reader.read(&run, 1, sample_order::file);
    if (swap) {
      store_block<true>(block, rows, st.raster.get(), width, height, first);
    } else {
      store_block<false>(block, rows, st.raster.get(), width, height, first);
    }
  }
}

}  // namespace tesmor
