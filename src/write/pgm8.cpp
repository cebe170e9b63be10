#include <array>
#include <cmath>
#include <cstdint>

#include "write/writers.hpp"

namespace tesmor {

namespace {

constexpr int histogram_bins = 8192;  // only bins 0..4095 can fill: a sample >> 4 is < 4096
constexpr int bin_shift = 4;
constexpr double white_fraction = 0.01;  // the brightest 1% of samples set the white level
constexpr std::size_t chunk_bytes = 1 << 16;

using level_table = std::array<std::uint8_t, 65536>;

std::int32_t white_level(const decoder_state& st) {
  std::array<std::uint64_t, histogram_bins> histogram{};
  const std::uint16_t* raster = st.raster.get();
  const std::size_t count = st.sample_count();
  for (std::size_t i = 0; i < count; ++i) ++histogram[raster[i] >> bin_shift];

  const auto threshold = static_cast<std::uint64_t>(white_fraction * static_cast<double>(count));
  std::uint64_t total = 0;
  int bin = histogram_bins - 1;
  for (; bin >= 1; --bin) {  // bin 0 is never counted
    total += histogram[static_cast<std::size_t>(bin)];
    if (total > threshold) break;
  }
  return bin << bin_shift;
}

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

}  // namespace

void write_pgm8(decoder_state& st, std::FILE* out) {
  const float scale = static_cast<float>(white_level(st)) / st.brightness;
  level_table table;
  fill_level_table(scale, table);

  std::fprintf(out, "P5\n%d %d\n255\n", st.width, st.height);
  const std::uint16_t* raster = st.raster.get();
  const std::size_t count = st.sample_count();
  std::uint8_t chunk[chunk_bytes];
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(chunk_bytes, count - done);
    for (std::size_t i = 0; i < n; ++i) chunk[i] = table[raster[done + i]];
    std::fwrite(chunk, 1, n, out);
    done += n;
  }
}

}  // namespace tesmor
