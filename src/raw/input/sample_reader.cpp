/*
 * Walks the runs in order through the input's single position, carrying one shortage flag across
 * them, so that a gap reaching past the end also turns the runs after it into zeros.
 */
#include "raw/input/sample_reader.hpp"

#include <algorithm>
#include <span>

#include "raw/input/byte_order.hpp"
#include "raw/input/raw_input.hpp"

namespace tesmor {

void read_samples(decoder_state& st, const sample_run* runs, std::size_t run_count,
                  sample_order order) {
  raw_input& in = *st.input_file;
  bool missing = false;  // after a short read, whatever follows is missing too
  for (const sample_run& run : std::span(runs, run_count)) {
    const std::size_t bytes = 2 * run.count;
    if (run.samples == nullptr) {
      missing |= in.pass_over(static_cast<std::int64_t>(bytes)) < static_cast<std::int64_t>(bytes);
      continue;
    }
    const std::size_t got = missing ? 0 : in.read(run.samples, bytes);
    missing |= got < bytes;
    // Rounding down drops half a sample: 5 bytes of 4 samples keep two, and zeros from index 2
    // overwrite the stray byte.
    std::fill(run.samples + got / 2, run.samples + run.count, std::uint16_t{0});
    if (order == sample_order::host && !stored_in_host_order(st))
      swap_sample_bytes(run.samples, got / 2);
  }
  if (missing) in.note_samples_missing();
}

}  // namespace tesmor
