#include <algorithm>

#include "front/base/kept_buffer.hpp"
#include "load/layouts.hpp"
#include "load/loaders.hpp"
#include "raw/input/byte_order.hpp"
#include "raw/input/sample_reader.hpp"

namespace tesmor {

namespace {

// Raw rows gathered before they are stored, so that each raster row receives a run of 32
// neighbouring columns, a whole cache line, at once instead of one sample per pass over the
// whole raster; the rows come in one read of about 184 KiB.
constexpr std::size_t block_rows = 32;
using raw_row = std::uint16_t[s2pro_raw_row_samples];
constexpr std::size_t prefetch_rows = 16;

// Raw row first + j of the block lands in column width - 1 - first - j: each raster row
// takes sample 2 i + 1 of every raw row in the block, in reverse order.
template <bool swap>
void store_block(const raw_row* block, std::size_t rows, std::uint16_t* raster, std::size_t width,
                 std::size_t height, std::size_t first) {
  for (std::size_t i = 0; i < height; ++i) {
    std::uint16_t* out = raster + i * width + (width - first - rows);
    // The rows are far apart, so the memory of the one some rows down is asked for now
    // (a hint only), instead of each store waiting for its line.
    // Its gain: docs/performance.md, What each mechanism buys, "S2Pro prefetch".
    if (i + prefetch_rows < height) __builtin_prefetch(out + prefetch_rows * width, 1, 0);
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
  // Raster row i comes from sample 2 i + 1 of every raw row; the camera table asserts that
  // its S2Pro height fits a raw row.
  const bool swap = !stored_in_host_order(st);
  static_assert(sizeof(raw_row) * block_rows <= block_bytes);
  kept_buffer own;
  auto* block = static_cast<raw_row*>(block_memory(st, own, out_of_memory_in::main));
  for (std::size_t first = 0; first < width; first += block_rows) {
    const std::size_t rows = std::min(block_rows, width - first);
    const sample_run gap{nullptr, s2pro_gap_bytes / 2};
    const sample_run runs[] = {gap, {&block[0][0], rows * s2pro_raw_row_samples}};
    // The gap comes before the first block only.
    const bool at_start = first == 0;
    read_samples(st, at_start ? runs : runs + 1, at_start ? 2 : 1, sample_order::file);
    if (swap) {
      store_block<true>(block, rows, st.raster, width, height, first);
    } else {
      store_block<false>(block, rows, st.raster, width, height, first);
    }
  }
}

}  // namespace tesmor
