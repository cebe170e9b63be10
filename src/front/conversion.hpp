// The steps of every conversion of one file, the same for the command line, the fuzz targets,
// the benchmark and the library: identify the input, load its raster, then encode the image
// into memory or write it to a stream or to a file of its own. No step prints: each gives what
// became of the file, and its caller reports that (the command line through file_failed, the
// library in its error record).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "front/base/decoder_state.hpp"
#include "raw/input/raw_input.hpp"
#include "raw/input/system_file.hpp"
#include "write/writers.hpp"

namespace tesmor {

// What a step made of the file.
struct file_outcome {
  file_error error = file_error::none;
  int system_error = 0;                        // the error number of a system_error
  const char* place = out_of_memory_in::main;  // where an allocation failed, for out_of_memory
  // The raster holds the file's image all the same: samples that could not be read (a
  // short_file or a system_error of the load) are zeros.
  bool image_given = false;
  // The output's temporary file could not be made: every name tried beside it was taken
  // (a system_error of EEXIST).
  bool temporary_names_taken = false;

  bool ok() const { return error == file_error::none; }
};

// Identifies the opened input (a failed open is the system's error) and lends it to the record
// for the file.
file_outcome identify_input(decoder_state& st, raw_input& input);

// Loads the raster of the identified file. An image that does not fit format (null: any)
// stops here, before its raster is allocated. The raster is st.raster when the caller has set
// it, else memory taken from raster_memory; the block of the loader is block_memory. loading,
// unless null, is called once the memory is there and before the first sample is read.
file_outcome load_raster(decoder_state& st, const writer_option* format, kept_buffer* raster_memory,
                         kept_buffer& block_memory, void (*loading)(const decoder_state&));

// Whether the identified file may be loaded while it is written (load_while_writing), which
// gives the bytes of load_raster and a write: the loader fills the raster band by band in
// the order of its rows, the format (null: none) is a 16-bit one, and the file holds every
// sample, so that the load has nothing to tell before the output is begun.
bool may_load_while_writing(const decoder_state& st, const writer_option* format);

// Readies such a file for its write, in place of load_raster: the same refusal of an image
// that does not fit format, memory for one band of the raster from raster_memory, the
// loader's block from block_memory and the writer's from output_block_memory, all taken
// before the output is begun, and loading called once they are there. The next
// write_to_stream or write_to_file loads the file as it writes it; loaded then tells what
// the load made of the file.
file_outcome load_while_writing(decoder_state& st, const writer_option& format,
                                kept_buffer& raster_memory, kept_buffer& block_memory,
                                kept_buffer& output_block_memory,
                                void (*loading)(const decoder_state&));

// What the load made of the file, once every sample has been read: whether some could not
// be, and why (as load_raster tells it).
file_outcome loaded(const decoder_state& st);

// Encodes the loaded image with the writer into size bytes at out, which must be
// file_bytes(format, st.width, st.height).
file_outcome encode_image(decoder_state& st, writer_fn writer, unsigned char* out,
                          std::size_t size);

// Writes the loaded image with the writer to the stream, which is given no buffer of its own
// and stays the caller's, and flushes it; a failed write is the system's error of the stream.
file_outcome write_to_stream(decoder_state& st, writer_fn writer, std::FILE* out);

// Writes the loaded image with the writer to a file of its own, which takes the name only when
// the whole image is in it; on a failure the name leads where it did. writing, unless null, is
// called with the name once the file is open. written receives the identity of the file that
// has the name now. noted: its temporary file is noted for the program's signal handlers.
file_outcome write_to_file(decoder_state& st, writer_fn writer, const std::string& name,
                           void (*writing)(const char* name), system_file::identity* written,
                           bool noted = true);

}  // namespace tesmor
