// Integers and sample runs in the byte order of the file's TIFF data.
#pragma once

#include <cstdint>
#include <cstdio>

#include "front/decoder_state.hpp"

namespace tesmor {

constexpr std::uint16_t little_endian_mark = 0x4949;  // "II"

// Two bytes in the file's order; a byte missing at end of file reads as 0xFF.
std::uint16_t read_u16(const decoder_state& st, std::FILE* f);
// Four bytes in the file's order, as a signed 32-bit value; same end-of-file rule.
std::int32_t read_u32(const decoder_state& st, std::FILE* f);

// Reads count samples from the input into buffer in host order. Samples the file does not
// supply (both bytes) are set to 0 and st.samples_missing is raised.
void read_samples(decoder_state& st, std::uint16_t* buffer, std::size_t count);
// Moves the input forward over count samples that are not needed; samples past the end of
// the file raise st.samples_missing like a short read would.
void skip_samples(decoder_state& st, std::int64_t count);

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

// Whether the file's samples are stored in the host's byte order.
bool stored_in_host_order(const decoder_state& st);

// The sample with its two bytes exchanged.
constexpr std::uint16_t swapped(std::uint16_t v) {
  return static_cast<std::uint16_t>(v << 8 | v >> 8);
}

// Positions the input at an absolute offset. An offset before the start of the file cannot
// be reached, so the stream is put at its end and every later read finds nothing.
void seek_to(std::FILE* f, std::int64_t offset);

}  // namespace tesmor
