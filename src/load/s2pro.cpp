#include <algorithm>

#include "load/loaders.hpp"
#include "raw/byte_order.hpp"

namespace tesmor {

namespace {

constexpr std::int64_t gap_samples = 141376 / 2;  // between data_offset and the first raw row
constexpr std::size_t raw_row_samples = 2944;
// Raw rows gathered before they are stored, so that each raster row receives a run of
// neighbouring columns at once instead of one sample per pass over the whole raster.
constexpr std::size_t block_rows = 16;

}  // namespace

void load_s2pro(decoder_state& st) {
  const std::size_t width = static_cast<std::size_t>(st.width);
  const std::size_t height = static_cast<std::size_t>(st.height);
  if (2 * height > raw_row_samples) return;
  skip_samples(st, gap_samples);

  std::uint16_t block[block_rows][raw_row_samples];
  for (std::size_t first = 0; first < width; first += block_rows) {
    const std::size_t rows = std::min(block_rows, width - first);
    for (std::size_t j = 0; j < rows; ++j) read_samples(st, block[j], raw_row_samples);
    // Raw row first + j lands in column width - 1 - first - j.
    for (std::size_t i = 0; i < height; ++i) {
      std::uint16_t* out = st.raster.get() + i * width + (width - first - rows);
      for (std::size_t j = 0; j < rows; ++j) out[rows - 1 - j] = block[j][2 * i + 1];
    }
  }
}

}  // namespace tesmor
