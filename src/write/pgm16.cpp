/*
 * Writes a binary PGM with maximum 65535 by sending the text header and then the scaled samples
 * through one block_output, whose finish() must come last to send the partly filled block.
 */
#include <algorithm>

#include "front/base/kept_buffer.hpp"
#include "write/block_output.hpp"
#include "write/sample_levels.hpp"
#include "write/scale.hpp"
#include "write/writers.hpp"

namespace tesmor {

void put_16bit_levels(const decoder_state& st, sample_tables& tables, block_output& blocks) {
  scale_table& table = tables.scale;
  fill_scale_table(st.brightness, table);

  const std::uint16_t* raster = st.raster;
  const std::size_t count = st.sample_count();
  for (std::size_t done = 0; done < count;) {
    // Only whole samples go straight into the block. A 640 by 480 header takes 17 bytes, so a
    // 262144-byte block has 262127 left: 131063 samples fit and one byte remains.
    const std::size_t n = std::min(blocks.free_bytes() / 2, count - done);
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

void write_pgm16(decoder_state& st, std::FILE* out) {
  kept_buffer own;
  sample_tables& tables = take_sample_tables(st, own);
  block_output blocks(st, out);
  char header[48];
  const int header_size =
      std::snprintf(header, sizeof header, "P5\n%d %d\n%d\n", st.width, st.height, 65535);
  blocks.put(header, static_cast<std::size_t>(header_size));
  put_16bit_levels(st, tables, blocks);
  blocks.finish();
}

}  // namespace tesmor
