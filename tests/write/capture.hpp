// Runs a writer on a hand-made raster and gives back every byte it wrote.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "front/base/decoder_state.hpp"
#include "raf_builder.hpp"

namespace tesmor::test_writers {

// A record that owns the memory its raster is lent, as the conversion lends it.
struct raster_record : decoder_state {
  std::vector<std::uint16_t> memory;
};

// A record holding a width x height raster with the given samples, row after row.

inline raster_record raster_state(int width, int height, const std::vector<std::uint16_t>& samples,
                                  float brightness = 1.0f) {
  raster_record r;
  r.input_name = "memory.raf";
  r.width = width;
  r.height = height;
  r.brightness = brightness;
  if (samples.size() != r.sample_count()) throw std::logic_error("raster size mismatch");
  // One sample at least, so that an empty raster is still not null, as in the conversion.
  r.memory = samples.empty() ? std::vector<std::uint16_t>(1) : samples;
  r.raster = r.memory.data();
  return r;
}

// Everything the writer put into its stream.
inline std::string written_bytes(writer_fn writer, decoder_state& st) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) throw std::runtime_error("open_memstream");
  writer(st, out);
  const bool failed = std::ferror(out) != 0;
  std::fclose(out);
  std::string bytes(buffer, size);
  std::free(buffer);
  if (failed) throw std::runtime_error("the writer left its stream in error");
  return bytes;
}

// The 16-bit value at sample index i of a big-endian sample area that starts at offset.
inline unsigned be16_at(const std::string& bytes, std::size_t offset, std::size_t i) {
  return fixtures::be16_in(bytes, offset + 2 * i);
}

}  // namespace tesmor::test_writers
