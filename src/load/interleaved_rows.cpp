#include <algorithm>

#include "load/loaders.hpp"
#include "raw/input/sample_reader.hpp"

namespace tesmor {

namespace {
// Raw rows asked for at once: two runs each, 2 KiB of runs on the stack. The reader takes
// each run in turn, so more rows to a call would save nothing.
constexpr std::size_t rows_per_call = 64;
}  // namespace

// Every even-numbered raw row is passed over; every odd one is read straight into its
// raster row, so no sample is copied twice.
void load_interleaved_rows(decoder_state& st) {
  const std::size_t width = static_cast<std::size_t>(st.width);
  const std::size_t height = static_cast<std::size_t>(st.height);
  sample_run runs[2 * rows_per_call];
  for (std::size_t first = 0; first < height; first += rows_per_call) {
    const std::size_t rows = std::min(rows_per_call, height - first);
    for (std::size_t j = 0; j < rows; ++j) {
      runs[2 * j] = {nullptr, width};
      runs[2 * j + 1] = {st.raster + (first + j) * width, width};
    }
    read_samples(st, runs, 2 * rows);
  }
}

}  // namespace tesmor
