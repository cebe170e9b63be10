#include <algorithm>

#include "write/scale.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {
constexpr std::size_t chunk_samples = 1 << 17;
}

void write_pgm16(decoder_state& st, std::FILE* out) {
  std::fprintf(out, "P5\n%d %d\n%d\n", st.width, st.height, 65535);
  scale_table table;
  fill_scale_table(st.brightness, table);

  const bool identity = keeps_every_sample(table);

  const std::uint16_t* raster = st.raster;
  const std::size_t count = st.sample_count();
  unsigned char chunk[2 * chunk_samples];
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(chunk_samples, count - done);
    put_levels(table, identity, raster + done, n, chunk);
    std::fwrite(chunk, 2, n, out);
    done += n;
  }
}

}  // namespace tesmor
