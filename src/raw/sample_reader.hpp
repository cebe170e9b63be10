// Reading many runs of samples in few system calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "front/decoder_state.hpp"

namespace tesmor {

// A run of consecutive samples of the input, read into samples, or passed over when samples
// is null.
struct sample_run {
  std::uint16_t* samples;
  std::size_t count;
};

// The order in which runs are left: the host's, or the file's for a caller that exchanges
// the bytes itself while it copies them on.
enum class sample_order { host, file };

// Reads runs of samples one after the other from the input's position, with the results
// that read_samples and skip_samples would give run by run (zeros and st.samples_missing for
// whatever the file does not supply), but in as few system calls as the input allows: a
// regular file is read at a position the reader keeps itself, so that consecutive reads need
// no seek, and the stream is put behind the last run only when the reader goes away. While
// a reader is in use the input is read through it alone.
class sample_reader {
 public:
  explicit sample_reader(decoder_state& st);
  ~sample_reader();
  sample_reader(const sample_reader&) = delete;
  sample_reader& operator=(const sample_reader&) = delete;

  void read(const sample_run* runs, std::size_t run_count, sample_order order = sample_order::host);

 private:
  decoder_state& st_;
  std::int64_t position_;  // where the next run starts; -1 once the stream is read directly
  bool moved_ = false;     // the stream no longer stands at position_
};

// One sample_reader's read: the runs, and the input behind them afterwards.
void read_sample_runs(decoder_state& st, const sample_run* runs, std::size_t run_count,
                      sample_order order = sample_order::host);

}  // namespace tesmor
