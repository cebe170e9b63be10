#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "write/block_output.hpp"
#include "write/sample_levels.hpp"
#include "write/white_level.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

using level_table = std::array<std::uint8_t, 65536>;

// BT.709 transfer curve scaled by 256, not 255, so that full scale lands just above the
// largest level and is clipped to it. A value that is not a number gives 0.
std::uint8_t curve_level(double r) {
  const double v = r <= 0.018 ? r * 4.5 * 256.0 : (std::pow(r, 0.45) * 1.099 - 0.099) * 256.0;
  if (!(v >= 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<std::uint8_t>(v);
}

void fill_level_table(float scale, level_table& table) {
  const double s = scale;
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = curve_level(static_cast<double>(i) / s);
    // The curve never decreases, so once it reaches 255 the rest of the table is 255.
    if (table[i] == 255) {
      std::fill(table.begin() + static_cast<std::ptrdiff_t>(i), table.end(), std::uint8_t{255});
      break;
    }
  }
}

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

void put_8bit_levels(const decoder_state& st, block_output& blocks) {
  const float scale = static_cast<float>(white_level(st.raster, st.sample_count())) / st.brightness;
  level_table table;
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
  block_output blocks(st, out);
  char header[48];
  const int header_size =
      std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", st.width, st.height);
  blocks.put(header, static_cast<std::size_t>(header_size));
  put_8bit_levels(st, blocks);
  blocks.finish();
}

}  // namespace tesmor
