#include <algorithm>
#include <array>
#include <cstring>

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

// Eight samples in a vector register of the host (SSE2, NEON, ...): the compiler gives the
// shuffles below the host's own instructions.
using eight_samples = std::uint16_t __attribute__((vector_size(16)));
using tile = std::array<eight_samples, 8>;

// Returns the tile with rows and lanes exchanged: lane k of row p becomes lane p of row k.
// Neighbouring rows are interleaved lane by lane, then two lanes at a time, then four.
[[gnu::always_inline]] inline tile transposed(const tile& t) {
  tile pairs;  // pairs[p], pairs[p + 1]: lanes 0-3, then 4-7, of rows p and p + 1
  for (std::size_t p = 0; p < 8; p += 2) {
    pairs[p] = __builtin_shufflevector(t[p], t[p + 1], 0, 8, 1, 9, 2, 10, 3, 11);
    pairs[p + 1] = __builtin_shufflevector(t[p], t[p + 1], 4, 12, 5, 13, 6, 14, 7, 15);
  }
  tile quads;  // quads[h + c]: lanes 2 c and 2 c + 1 of rows h to h + 3
  for (std::size_t h = 0; h < 8; h += 4) {
    for (std::size_t q = 0; q < 2; ++q) {
      const eight_samples& a = pairs[h + q];
      const eight_samples& b = pairs[h + 2 + q];
      quads[h + 2 * q] = __builtin_shufflevector(a, b, 0, 1, 8, 9, 2, 3, 10, 11);
      quads[h + 2 * q + 1] = __builtin_shufflevector(a, b, 4, 5, 12, 13, 6, 7, 14, 15);
    }
  }
  tile out;
  for (std::size_t c = 0; c < 4; ++c) {
    out[2 * c] = __builtin_shufflevector(quads[c], quads[c + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    out[2 * c + 1] = __builtin_shufflevector(quads[c], quads[c + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
  return out;
}

// Raster rows i to i + 7 from raw rows j to j + 7 of the block: sample 2 i + 1 + 2 m of raw
// row j + 7 - k goes to row i + m, column k of out. A vector load takes eight neighbouring
// samples of a raw row; a transposition makes rows of them; the odd samples' rows are stored.
template <bool swap>
void store_tile(const raw_row* block, std::size_t j, std::size_t i, std::uint16_t* out,
                std::size_t width) {
  tile low;   // samples 2 i to 2 i + 7 of each raw row, the last raw row first
  tile high;  // samples 2 i + 8 to 2 i + 15
  for (std::size_t k = 0; k < 8; ++k) {
    std::memcpy(&low[k], &block[j + 7 - k][2 * i], sizeof low[k]);
    std::memcpy(&high[k], &block[j + 7 - k][2 * i + 8], sizeof high[k]);
  }
  const tile rows_low = transposed(low);
  const tile rows_high = transposed(high);
  for (std::size_t m = 0; m < 4; ++m) {
    eight_samples first = rows_low[2 * m + 1];
    eight_samples second = rows_high[2 * m + 1];
    if (swap) {
      first = first << 8 | first >> 8;
      second = second << 8 | second >> 8;
    }
    std::memcpy(out + m * width, &first, sizeof first);
    std::memcpy(out + (m + 4) * width, &second, sizeof second);
  }
}

// Raw row first + j of the block lands in column width - 1 - first - j: each raster row
// takes sample 2 i + 1 of every raw row in the block, in reverse order. A whole block goes
// eight raster rows and eight raw rows at a time; the rows of a partial block, or the last
// rows of a raster whose height is no multiple of 8, one sample at a time.
// Its gain: docs/performance.md, What each mechanism buys, "S2Pro tiles".
template <bool swap>
void store_block(const raw_row* block, std::size_t rows, std::uint16_t* raster, std::size_t width,
                 std::size_t height, std::size_t first) {
  std::size_t i = 0;
  if (rows == block_rows) {
    for (; i + 8 <= height; i += 8) {
      std::uint16_t* out = raster + i * width + (width - first - rows);
      // The rows are far apart, so the memory of those some rows down is asked for now
      // (a hint only), instead of each store waiting for its line.
      // Its gain: docs/performance.md, What each mechanism buys, "S2Pro prefetch".
      for (std::size_t m = 0; m < 8 && i + prefetch_rows + m < height; ++m) {
        __builtin_prefetch(out + (prefetch_rows + m) * width, 1, 0);
      }
      for (std::size_t j = 0; j < rows; j += 8) {
        store_tile<swap>(block, j, i, out + (rows - 8 - j), width);
      }
    }
  }
  for (; i < height; ++i) {
    std::uint16_t* out = raster + i * width + (width - first - rows);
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
