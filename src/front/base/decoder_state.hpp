// The record of the file being processed, shared by every subsystem, and the out-of-memory
// failure that every library may raise. This header needs nothing but the standard library;
// identification, the loaders, the writers and the front end all depend on it. What outlives a file
// (the kept memory, the streams) belongs to the front end, which lends it to the record for one
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tesmor {

struct decoder_state;
class raw_input;    // the input of one conversion; see raw/input/raw_input.hpp
class kept_buffer;  // memory kept from file to file; see front/base/kept_buffer.hpp

// A loader fills the raster from the input; a writer writes the raster to a stream.
using loader_fn = void (*)(decoder_state&);
using writer_fn = void (*)(decoder_state&, std::FILE*);

// Why a file could not be converted, or converted only in part; the numbers are those of the
// library's tesmor_status.
enum class file_error {
  none = 0,
  unsupported_format = 1,
  unsupported_camera = 2,
  short_file = 3,
  too_large = 4,
  out_of_memory = 5,
  system_error = 6,
};

struct decoder_state {
  const char* input_name = "";
  raw_input* input_file = nullptr;  // the open input of the current file, owned by its conversion
  std::uint16_t byte_order = 0;     // 0x4949 is little-endian, anything else big-endian
  char make[64] = {};
  char model[64] = {};
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t data_offset = 0;
  // width x height samples, row after row, in memory lent for the file; null when none.
  std::uint16_t* raster = nullptr;
  loader_fn loader = nullptr;
  writer_fn writer = nullptr;  // chosen by the command line
  float brightness = 1.0f;
  bool verbose = false;
  // Memory for a writer's tables (the level of every sample value), lent for the file by
  // whoever keeps it from file to file; null: the writer takes memory of its own.
  kept_buffer* writer_memory = nullptr;
  // Memory for the block that a loader gathers raw rows in and a writer fills its output in
  // (block_bytes), lent for the file in the same way: so large a block is no stack's to hold.
  kept_buffer* block_memory = nullptr;
  // A file written as it loads (see load_while_writing): its writer runs the loader, the
  // raster holds one band of rows at a time, and band_loaded takes each band when it is
  // filled, sending it on to band_sink; null for a file whose raster is loaded whole.
  bool written_as_loaded = false;
  void (*band_loaded)(decoder_state&, std::size_t rows) = nullptr;
  void* band_sink = nullptr;
  // The writer's block while the loader has the record's block memory: a file written as it
  // loads; null: the writer takes the block memory as well.
  kept_buffer* output_block_memory = nullptr;
  // The memory that a writer puts the whole file into, of output_memory_size bytes, in place of
  // a stream (which it is then given null for); null: the writer writes to its stream.
  unsigned char* output_memory = nullptr;
  std::size_t output_memory_size = 0;

  std::size_t sample_count() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
};

// Thrown by out_of_memory and caught by the conversion's steps, which then end the file with
// the place of the failure.
struct out_of_memory_error {
  const char* place;
};

// Where an allocation failed, as the out-of-memory report names it.
namespace out_of_memory_in {
constexpr const char* main = "main()";  // the raster, the output name, the blocks, the tables
}  // namespace out_of_memory_in

// The block memory of a loader or a writer, of block_bytes: the record's, or own when the
// record lends none. A failed allocation abandons the file, naming the place.
inline constexpr std::size_t block_bytes = std::size_t{1} << 18;
void* block_memory(decoder_state& st, kept_buffer& own, const char* place);

// Abandons the current file after a failed allocation in the place; a non-null allocation
// result returns at once.
void out_of_memory(const void* allocation, const char* place);

}  // namespace tesmor
