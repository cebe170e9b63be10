#include "raw/input/sample_reader.hpp"

#include <algorithm>

#include "raw/input/byte_order.hpp"
#include "raw/input/raw_input.hpp"

namespace tesmor {

namespace {

// Bytes asked of the system per call: about what a buffered copy moves at its best, and
// small enough that the samples are still in cache when their bytes are exchanged.
constexpr std::size_t bytes_per_call = std::size_t{1} << 18;
// The most ranges described for one call; the system may take them in several.
constexpr std::size_t max_ranges = 1024;
// Where passed-over samples land when they lie between runs that are read: the system has
// to put them somewhere.
constexpr std::size_t scratch_bytes = std::size_t{1} << 13;

// A run that has been delivered, or that the file ended in: samples not wholly read become
// 0, and those read are put in the order asked for.
void finish_run(const decoder_state& st, const sample_run& run, std::size_t bytes_read,
                sample_order order) {
  if (run.samples == nullptr) return;
  std::fill(run.samples + bytes_read / 2, run.samples + run.count, std::uint16_t{0});
  if (order == sample_order::host && !stored_in_host_order(st))
    swap_sample_bytes(run.samples, bytes_read / 2);
}

}  // namespace

void read_samples(decoder_state& st, const sample_run* runs, std::size_t run_count,
                  sample_order order) {
  raw_input& in = *st.input_file;
  alignas(64) unsigned char scratch[scratch_bytes];
  system_file::byte_range ranges[max_ranges];
  std::size_t run = 0;   // the first run not yet wholly delivered
  std::size_t done = 0;  // bytes of it already delivered
  while (run < run_count) {
    // A passed-over run at the cursor costs no read at all.
    if (runs[run].samples == nullptr) {
      const auto left = static_cast<std::int64_t>(2 * runs[run].count - done);
      if (in.pass_over(left) < left) break;
      ++run;
      done = 0;
      continue;
    }
    // Describe what follows the cursor, up to bytes_per_call.
    std::size_t n = 0;
    std::size_t asked = 0;
    for (std::size_t r = run, at = done;
         r < run_count && n < max_ranges && asked < bytes_per_call;) {
      std::size_t len = 2 * runs[r].count - at;
      void* base = scratch;
      if (runs[r].samples != nullptr) {
        base = reinterpret_cast<unsigned char*>(runs[r].samples) + at;
      } else {
        len = std::min(len, scratch_bytes);
      }
      ranges[n++] = {base, len};
      asked += len;
      at += len;
      if (at == 2 * runs[r].count) {
        ++r;
        at = 0;
      }
    }
    std::size_t fresh = in.read(ranges, n);
    const bool ended = fresh < asked;
    // Move the cursor over the bytes delivered, finishing every run it passes.
    while (run < run_count) {
      const std::size_t take = std::min(fresh, 2 * runs[run].count - done);
      done += take;
      fresh -= take;
      if (done < 2 * runs[run].count) break;
      finish_run(st, runs[run], done, order);
      ++run;
      done = 0;
    }
    if (ended) break;
  }
  if (run == run_count) return;
  // The file ended: whatever is left of the runs is missing.
  in.note_samples_missing();
  for (; run < run_count; ++run, done = 0) finish_run(st, runs[run], done, order);
}

}  // namespace tesmor
