#include "load/loaders.hpp"
#include "raw/byte_order.hpp"

namespace tesmor {

// Every even-numbered raw row is skipped unread; every odd one is read straight into its
// raster row, so no sample is copied twice.
void load_interleaved_rows(decoder_state& st) {
  const std::size_t width = static_cast<std::size_t>(st.width);
  for (std::size_t row = 0; row < static_cast<std::size_t>(st.height); ++row) {
    skip_samples(st, st.width);
    read_samples(st, st.raster.get() + row * width, width);
  }
}

}  // namespace tesmor
