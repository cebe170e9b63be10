// Reading the raw samples: runs of them, each read in one piece or passed over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "front/base/decoder_state.hpp"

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

// Reads the runs one after the other from the input's position and leaves the input behind
// the last. A sample that the file does not supply whole is 0, and it raises the input's
// samples_missing, as does a passed-over run that reaches past the end of the file.
void read_samples(decoder_state& st, const sample_run* runs, std::size_t run_count,
                  sample_order order = sample_order::host);

}  // namespace tesmor
