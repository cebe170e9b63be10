/*
 * Turns raster samples into output bytes, by table lookup, directly in the output block's free
 * space. The 8-bit path needs the complete raster, because its white level comes before the first
 * byte. The 16-bit path needs only the brightness, so it can also run band by band: it leaves a
 * callback and a sink in the decoder state, and the loader's calls bring each band back here.
 */
#include "write/sample_levels.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "front/base/kept_buffer.hpp"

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
      eight |=
          std::endian::native == std::endian::little ? level << (8 * k) : level << (56 - 8 * k);
    }
    std::memcpy(out + i, &eight, sizeof eight);
  }
  for (; i < count; ++i) out[i] = table[samples[i]];
}

}  // namespace

sample_tables& take_sample_tables(decoder_state& st, kept_buffer& own) {
  kept_buffer& memory = st.writer_memory != nullptr ? *st.writer_memory : own;
  void* bytes = memory.take(sizeof(sample_tables));
  out_of_memory(bytes, out_of_memory_in::main);
  // No parentheses after the type: with them the large level arrays would be zeroed first, for
  // nothing, as they are filled before use.
  return *new (bytes) sample_tables;
}

void put_8bit_levels(const decoder_state& st, sample_tables& tables, block_output& blocks) {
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

namespace {

void put_scaled(const scale_table& table, const std::uint16_t* raster, std::size_t count,
                block_output& blocks) {
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(blocks.free_bytes() / 2, count - done);
    // Happens after an odd number of header bytes; put() splits the sample's two bytes across the
    // blocks.
    if (n == 0) {  // one byte left in the block: this sample straddles its end
      unsigned char level[2];
      put_levels(table, raster + done, 1, level);
      blocks.put(level, 2);
      ++done;
      continue;
    }
    put_levels(table, raster + done, n, blocks.free_space());
    blocks.commit(2 * n);
    done += n;
  }
}

struct band_output {
  const scale_table& table;
  block_output& blocks;
};

// Each band is read from the start of st.raster, rows full widths long. The cast relies on
// band_sink pointing to a band_output.
void put_band(decoder_state& st, std::size_t rows) {
  const auto& out = *static_cast<band_output*>(st.band_sink);
  put_scaled(out.table, st.raster, rows * static_cast<std::size_t>(st.width), out.blocks);
}

}  // namespace

void put_16bit_levels(decoder_state& st, sample_tables& tables, block_output& blocks) {
  scale_table& table = tables.scale;
  fill_scale_table(st.brightness, table);
  if (!st.written_as_loaded) {
    put_scaled(table, st.raster, st.sample_count(), blocks);
    return;
  }
  band_output out{table, blocks};
  // Clears both pointers on every way out, an exception from the loader included, since out is a
  // local that they must not outlive.
  struct band_scope {
    decoder_state& st;
    ~band_scope() {
      st.band_loaded = nullptr;
      st.band_sink = nullptr;
    }
  } scope{st};
  // Both pointers must be set before the loader starts.
  st.band_sink = &out;
  st.band_loaded = put_band;
  st.loader(st);
}

}  // namespace tesmor
