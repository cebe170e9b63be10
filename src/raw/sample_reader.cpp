#include "raw/sample_reader.hpp"

#include <sys/types.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "raw/byte_order.hpp"

namespace tesmor {

namespace {

// Bytes asked of the system per call: about what a buffered copy moves at its best, and
// small enough that the samples are still in cache when their bytes are exchanged.
constexpr std::size_t bytes_per_call = 1 << 18;
constexpr std::size_t max_vectors = 1024;  // IOV_MAX
// Where passed-over samples land: the system has to put them somewhere.
constexpr std::size_t skip_scratch_bytes = 1 << 13;

void read_runs_one_by_one(decoder_state& st, const sample_run* runs, std::size_t run_count,
                          sample_order order) {
  for (std::size_t r = 0; r < run_count; ++r) {
    if (runs[r].samples != nullptr) {
      read_samples(st, runs[r].samples, runs[r].count);
      // Back to the file's order for a caller that asked for it: rare inputs only.
      if (order == sample_order::file && !stored_in_host_order(st))
        swap_sample_bytes(runs[r].samples, runs[r].count);
    } else {
      skip_samples(st, static_cast<std::int64_t>(runs[r].count));
    }
  }
}

// A run that has been delivered, or that the file ended in: samples not wholly read become
// 0, and the rest is put in host order.
void finish_run(const decoder_state& st, const sample_run& run, std::size_t bytes_read,
                sample_order order) {
  if (run.samples == nullptr) return;
  std::fill(run.samples + bytes_read / 2, run.samples + run.count, std::uint16_t{0});
  if (order == sample_order::host && !stored_in_host_order(st))
    swap_sample_bytes(run.samples, bytes_read / 2);
}

}  // namespace

// Positional vector reads straight into the callers' buffers, passed-over runs going to a
// scratch area: one call moves many runs and needs no seek between them. Only a regular file
// takes this way (its size is known, so a run past its end is missing, as skip_samples says);
// anything else, or a stream that cannot be read at a position, goes run by run.
sample_reader::sample_reader(decoder_state& st)
    : st_(st), position_(st.file_size > 0 ? ftello(st.input_file.get()) : -1) {}

sample_reader::~sample_reader() {
  if (position_ >= 0 && moved_)
    fseeko(st_.input_file.get(), static_cast<off_t>(position_), SEEK_SET);
}

void sample_reader::read(const sample_run* runs, std::size_t run_count, sample_order order) {
  if (position_ < 0) {
    read_runs_one_by_one(st_, runs, run_count, order);
    return;
  }
  alignas(64) unsigned char scratch[skip_scratch_bytes];
  iovec vectors[max_vectors];
  const int fd = fileno(st_.input_file.get());
  const std::int64_t start = position_;
  std::size_t run = 0;     // the first run not yet wholly delivered
  std::size_t offset = 0;  // bytes of it already delivered
  std::size_t fresh = 0;   // bytes delivered by the last call, not yet passed by the cursor
  for (;;) {
    // Move the cursor over the bytes delivered, finishing every run it passes.
    while (run < run_count) {
      const std::size_t take = std::min(fresh, 2 * runs[run].count - offset);
      offset += take;
      fresh -= take;
      if (offset < 2 * runs[run].count) break;
      finish_run(st_, runs[run], offset, order);
      ++run;
      offset = 0;
    }
    if (run == run_count) break;

    // Describe what follows the cursor, up to bytes_per_call.
    std::size_t n = 0;
    std::size_t asked = 0;
    for (std::size_t r = run, at = offset;
         r < run_count && n < max_vectors && asked < bytes_per_call;) {
      std::size_t len = 2 * runs[r].count - at;
      void* base = scratch;
      if (runs[r].samples != nullptr) {
        base = reinterpret_cast<unsigned char*>(runs[r].samples) + at;
      } else {
        len = std::min(len, skip_scratch_bytes);
      }
      vectors[n++] = {base, len};
      asked += len;
      at += len;
      if (at == 2 * runs[r].count) {
        ++r;
        at = 0;
      }
    }
    const ssize_t got = preadv(fd, vectors, static_cast<int>(n), static_cast<off_t>(position_));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && position_ == start) {
      // Nothing of these runs read yet: from here on the stream itself is read.
      if (moved_) fseeko(st_.input_file.get(), static_cast<off_t>(position_), SEEK_SET);
      position_ = -1;
      read_runs_one_by_one(st_, runs, run_count, order);
      return;
    }
    if (got <= 0) break;  // end of file, or a read that failed: the rest is missing
    position_ += got;
    moved_ = true;
    fresh = static_cast<std::size_t>(got);
  }
  if (run < run_count) {
    st_.samples_missing = true;
    for (; run < run_count; ++run, offset = 0) finish_run(st_, runs[run], offset, order);
  }
}

void read_sample_runs(decoder_state& st, const sample_run* runs, std::size_t run_count,
                      sample_order order) {
  sample_reader reader(st);
  reader.read(runs, run_count, order);
}

}  // namespace tesmor
