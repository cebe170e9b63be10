/*
 * Writes a binary PGM with maximum 255, one byte a sample. The whole raster is measured for its
 * white level first, since the level table depends on it; only then are samples looked up,
 * straight into the free part of the output block. The final finish() sends what the last block
 * still holds.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "front/base/kept_buffer.hpp"
#include "write/block_output.hpp"
#include "write/level_table.hpp"
#include "write/sample_levels.hpp"
#include "write/white_level.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

// The level of every sample. Eight levels are gathered in a register and stored at once:
// one store instead of eight, the store port being what a byte-wise loop waits on.
void look_up_levels(const level_table& table, const std::uint16_t* samples, std::size_t count,
                    std::uint8_t* out) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t eight = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      const std::uint64_t level = table[samples[i + k]];
      // The first sample's level must land at the lowest address: the low byte on a little-endian
      // host (shift 0), the high byte on a big-endian one (shift 56).
      eight |=
          std::endian::native == std::endian::little ? level << (8 * k) : level << (56 - 8 * k);
    }
    std::memcpy(out + i, &eight, sizeof eight);
  }
  for (; i < count; ++i) out[i] = table[samples[i]];
}

}  // namespace

void put_8bit_levels(const decoder_state& st, sample_tables& tables, block_output& blocks) {
  // The sample value that maps to ratio 1: white level 4000 at brightness 2 gives 2000, so sample
  // 1000 has ratio 0.5 and level 180.
  const float scale =
      static_cast<float>(white_level(st.raster, st.sample_count(), tables.counts)) / st.brightness;
  level_table& table = tables.levels;
  fill_level_table(scale, table);
  const std::uint16_t* raster = st.raster;
  const std::size_t count = st.sample_count();
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(blocks.free_bytes(), count - done);
    look_up_levels(table, raster + done, n, blocks.free_space());
    blocks.commit(n);
    done += n;
  }
}

void write_pgm8(decoder_state& st, std::FILE* out) {
  kept_buffer own;
  sample_tables& tables = take_sample_tables(st, own);
  block_output blocks(st, out);
  char header[48];
  const int header_size =
      std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", st.width, st.height);
  blocks.put(header, static_cast<std::size_t>(header_size));
  put_8bit_levels(st, tables, blocks);
  blocks.finish();
}

}  // namespace tesmor
