#include <cstdint>

#include "front/base/kept_buffer.hpp"
#include "write/big_endian.hpp"
#include "write/block_output.hpp"
#include "write/sample_levels.hpp"
#include "write/writers.hpp"

namespace tesmor {

// The header, then the samples of the 16-bit PGM: the document is uncompressed, so it goes
// out through the blocks as the PGM does, and needs no memory of its size.
void write_psd(decoder_state& st, std::FILE* out) {
  unsigned char header[psd_header_bytes] = {'8', 'B', 'P', 'S'};
  put_be16(header + 4, 1);   // version
  put_be16(header + 12, 1);  // one channel
  put_be32(header + 14, static_cast<std::uint32_t>(st.height));
  put_be32(header + 18, static_cast<std::uint32_t>(st.width));
  put_be16(header + 22, 16);  // bits per channel
  put_be16(header + 24, 1);   // greyscale; no mode data, resources or layers; raw data

  kept_buffer own;
  sample_tables& tables = take_sample_tables(st, own);
  block_output blocks(st, out);
  blocks.put(header, sizeof header);
  put_16bit_levels(st, tables, blocks);
  blocks.finish();
}

}  // namespace tesmor
