#include <cstdio>

#include "front/base/kept_buffer.hpp"
#include "write/block_output.hpp"
#include "write/sample_levels.hpp"
#include "write/writers.hpp"

namespace tesmor {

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
