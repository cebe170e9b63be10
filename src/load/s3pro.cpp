#include "load/loaders.hpp"
#include "raw/byte_order.hpp"

namespace tesmor {

namespace {
constexpr std::size_t raw_row_capacity = 4352;  // 2 x 2176, one full raw row
}

void load_s3pro(decoder_state& st) {
  const std::size_t width = static_cast<std::size_t>(st.width);
  const std::size_t raw_row = 2 * width;
  if (raw_row > raw_row_capacity) return;
  std::uint16_t buffer[raw_row_capacity];
  for (std::size_t row = 0; row < static_cast<std::size_t>(st.height); ++row) {
    read_samples(st, buffer, raw_row);
    std::uint16_t* out = st.raster.get() + row * width;
    for (std::size_t col = 0; col < width; ++col) out[col] = buffer[2 * col + 1];
  }
}

}  // namespace tesmor
