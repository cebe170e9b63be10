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

#include "front/decoder_state.hpp"
#include "raf_builder.hpp"

namespace tesmor::test_writers {

// A record holding a width x height raster with the given samples, row after row.
inline decoder_state raster_state(int width, int height, const std::vector<std::uint16_t>& samples,
                                  float brightness = 1.0f) {
  decoder_state st;
  st.input_name = "memory.raf";
  st.width = width;
  st.height = height;
  st.brightness = brightness;
  if (samples.size() != st.sample_count()) throw std::logic_error("raster size mismatch");
  st.raster = static_cast<std::uint16_t*>(st.raster_memory.take(samples.size() * 2));
  if (!st.raster) throw std::bad_alloc();
  if (!samples.empty()) std::memcpy(st.raster, samples.data(), samples.size() * 2);
  return st;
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
