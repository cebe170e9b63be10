#include <cstdint>
#include <cstring>

#include "front/base/kept_buffer.hpp"
#include "write/big_endian.hpp"
#include "write/block_output.hpp"
#include "write/scale.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

constexpr std::size_t psd_header_size = psd_header_bytes;

}  // namespace

void write_psd(decoder_state& st, std::FILE* out) {
  unsigned char header[psd_header_size] = {'8', 'B', 'P', 'S'};
  put_be16(header + 4, 1);   // version
  put_be16(header + 12, 1);  // one channel
  put_be32(header + 14, static_cast<std::uint32_t>(st.height));
  put_be32(header + 18, static_cast<std::uint32_t>(st.width));
  put_be16(header + 22, 16);  // bits per channel
  put_be16(header + 24, 1);   // greyscale; no mode data, resources or layers; raw data

  // The whole document, header first, goes out from one buffer, or is made in the output
  // memory itself. The buffer may hold the last file's document: every byte of this one is
  // assigned below.
  const std::size_t count = st.sample_count();
  kept_buffer own;
  kept_buffer& memory = st.writer_memory != nullptr ? *st.writer_memory : own;
  auto* document = st.output_memory != nullptr
                       ? st.output_memory
                       : static_cast<unsigned char*>(memory.take(psd_header_size + 2 * count));
  if (document == nullptr) {
    write_output(out, header, sizeof header);  // the output keeps the header alone
    out_of_memory(document, out_of_memory_in::write_psd);
    return;  // not reached: the failure ends the file
  }

  std::memcpy(document, header, sizeof header);
  scale_table table;
  fill_scale_table(st.brightness, table);
  put_levels(table, st.raster, count, document + psd_header_size);
  if (st.output_memory == nullptr) put_in_blocks(document, psd_header_size + 2 * count, out);
}

}  // namespace tesmor
