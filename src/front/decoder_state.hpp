// The record of the file being processed, shared by every subsystem.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tesmor {

struct decoder_state;

// A loader fills the raster from the input; a writer writes the raster to a stream.
using loader_fn = void (*)(decoder_state&);
using writer_fn = void (*)(decoder_state&, std::FILE*);

// Closes a stream unless it sits on descriptor 0, 1 or 2, which this program never closes.
struct stream_closer {
  void operator()(std::FILE* f) const noexcept;
};
using stream_ptr = std::unique_ptr<std::FILE, stream_closer>;

struct free_deleter {
  void operator()(void* p) const noexcept { std::free(p); }
};
using raster_ptr = std::unique_ptr<std::uint16_t[], free_deleter>;

void write_pgm8(decoder_state& st, std::FILE* out);

struct decoder_state {
  const char* input_name = "";
  stream_ptr input_file;
  std::int64_t file_size = 0;    // of input_file, taken when it was opened
  std::uint16_t byte_order = 0;  // 0x4949 is little-endian, anything else big-endian
  char make[64] = {};
  char model[64] = {};
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t data_offset = 0;
  raster_ptr raster;  // width x height samples, row after row; null when none
  loader_fn loader = nullptr;
  writer_fn writer = write_pgm8;
  float brightness = 1.0f;
  bool verbose = false;
  // Set when a read delivered fewer samples than a loader asked for.
  bool samples_missing = false;

  std::size_t sample_count() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
};

// Thrown by out_of_memory and caught only by the file loop, which then ends the file.
struct out_of_memory_error {};

// Reports a failed allocation of the current file and abandons that file; a non-null
// allocation result returns at once.
void out_of_memory(const decoder_state& st, const void* allocation, const char* place);

}  // namespace tesmor
