#include <cstdio>

#include "front/base/kept_buffer.hpp"
#include "write/block_output.hpp"
#include "write/sample_levels.hpp"
#include "write/writers.hpp"

namespace tesmor {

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
