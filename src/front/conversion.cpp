/*
 * Takes one raw file through identification, loading and writing, and reports each step as a
 * file_outcome. The steps share the decoder_state, so identify_input comes first: the later ones
 * read the input and the image size from it. load_raster runs the loader at once and fills the
 * whole raster, while load_while_writing only lends the memory for one band and leaves the loader
 * to the writer. write_to_file opens a named output and passes its stream to write_to_stream;
 * encode_image runs the same kind of writer into memory.
 */
#include "front/conversion.hpp"

#include <cerrno>

#include "front/base/kept_buffer.hpp"
#include "front/base/stream_output.hpp"
#include "front/whole_output.hpp"
#include "load/loaders.hpp"
#include "raw/identify.hpp"

namespace tesmor {

namespace {

file_outcome failure(file_error error, int system_error = 0) {
  file_outcome outcome;
  outcome.error = error;
  outcome.system_error = system_error;
  return outcome;
}

file_outcome out_of_memory_at(const char* place) {
  file_outcome outcome = failure(file_error::out_of_memory);
  outcome.place = place;
  return outcome;
}

// Callers take 0 for success, so a failure that left no reason becomes EIO.
int error_number_or_io(int error_number) { return error_number != 0 ? error_number : EIO; }

// Flushes the stream and gives the error of a write that failed on the way; the stream stays
// open, and its next file's failure is its own.
int flush_output(std::FILE* out) {
  // A write that failed inside the writer left its reason; the flush of a stream already in
  // error may report none of its own.
  int error_number = output_failure(out);
  // Cleared so that a failed flush cannot pick up an older number; if it sets none, the result is
  // EIO.
  errno = 0;
  bool ok = error_number == 0;
  if (std::fflush(out) != 0 || std::ferror(out)) {
    // The first failure's reason stands; the flush supplies one only when no write had failed
    // before it.
    if (ok) error_number = errno;
    ok = false;
  }
  std::clearerr(out);
  return ok ? 0 : error_number_or_io(error_number);
}

}  // namespace

file_outcome identify_input(decoder_state& st, raw_input& input) {
  if (input.open_error() != 0) return failure(file_error::system_error, input.open_error());
  st.input_file = &input;
  return failure(identify_file(st));
}

// With a null raster_memory the caller must have set st.raster already; a null raster is reported
// as out of memory. A null format skips the size check.
file_outcome load_raster(decoder_state& st, const writer_option* format, kept_buffer* raster_memory,
                         kept_buffer& block_memory, void (*loading)(const decoder_state&)) {
  if (format != nullptr && !fits(*format, st.width, st.height)) {
    return failure(file_error::too_large);
  }
  // The memory may hold the last file's raster: the loader assigns every sample of this one.
  if (raster_memory != nullptr) {
    st.raster = static_cast<std::uint16_t*>(raster_memory->take(2 * st.sample_count()));
  }
  if (st.raster == nullptr) return out_of_memory_at(out_of_memory_in::main);
  if (loading != nullptr) loading(st);
  st.block_memory = &block_memory;
  try {
    st.loader(st);
  } catch (const out_of_memory_error& e) {
    return out_of_memory_at(e.place);
  }
  return loaded(st);
}

// The size test needs the whole sample data to be in the input, because load_while_writing returns
// before any sample is read and so cannot report a short file.
bool may_load_while_writing(const decoder_state& st, const writer_option* format) {
  if (format == nullptr || format->bytes_per_sample != 2) return false;
  const load_bands bands = bands_of(st);
  return bands.rows > 0 && st.data_offset >= 0 &&
         bands.sample_bytes <= st.input_file->size() - st.data_offset;
}

file_outcome load_while_writing(decoder_state& st, const writer_option& format,
                                kept_buffer& raster_memory, kept_buffer& block_memory,
                                kept_buffer& output_block_memory,
                                void (*loading)(const decoder_state&)) {
  if (!fits(format, st.width, st.height)) return failure(file_error::too_large);
  // Memory for one band, not the image: with bands of 16 rows and a width of 4000, 64000 samples
  // or 128000 bytes.
  const std::size_t band_samples = bands_of(st).rows * static_cast<std::size_t>(st.width);
  st.raster = static_cast<std::uint16_t*>(raster_memory.take(2 * band_samples));
  // Both blocks are taken now, so that a shortage shows before any output is begun; a later take
  // of block_bytes returns the same memory.
  if (st.raster == nullptr || block_memory.take(block_bytes) == nullptr ||
      output_block_memory.take(block_bytes) == nullptr) {
    return out_of_memory_at(out_of_memory_in::main);
  }
  if (loading != nullptr) loading(st);
  st.block_memory = &block_memory;
  st.output_block_memory = &output_block_memory;
  st.written_as_loaded = true;
  return {};
}

// A read error takes precedence over a short file, as it carries the system's reason.
file_outcome loaded(const decoder_state& st) {
  const raw_input& input = *st.input_file;
  if (!input.samples_missing()) return {};
  // The image is still there, with zeros where the samples could not be read.
  file_outcome outcome = input.read_error() != 0
                             ? failure(file_error::system_error, input.read_error())
                             : failure(file_error::short_file);
  outcome.image_given = true;
  return outcome;
}

file_outcome encode_image(decoder_state& st, writer_fn writer, unsigned char* out,
                          std::size_t size) {
  st.output_memory = out;
  st.output_memory_size = size;
  try {
    writer(st, nullptr);
  } catch (const out_of_memory_error& e) {
    // Reset on failure as well as success, since a later writer given a stream would otherwise
    // still be sent to this memory.
    st.output_memory = nullptr;
    return out_of_memory_at(e.place);
  }
  st.output_memory = nullptr;
  return {};
}

file_outcome write_to_stream(decoder_state& st, writer_fn writer, std::FILE* out) {
  forget_output_failures();  // so that a failed write leaves its own reason, not an earlier one
  try {
    writer(st, out);
  } catch (const out_of_memory_error& e) {
    return out_of_memory_at(e.place);
  }
  if (const int error_number = flush_output(out); error_number != 0) {
    return failure(file_error::system_error, error_number);
  }
  return {};
}

file_outcome write_to_file(decoder_state& st, writer_fn writer, const std::string& name,
                           void (*writing)(const char* name), system_file::identity* written,
                           bool noted) {
  whole_output output(name, noted);
  if (output.stream() == nullptr) {
    file_outcome outcome = failure(file_error::system_error, output.error());
    // EEXIST from opening the output is flagged apart from other system errors.
    outcome.temporary_names_taken = output.error() == EEXIST;
    return outcome;
  }
  prepare_output_stream(output.stream());
  if (writing != nullptr) writing(name.c_str());
  if (file_outcome outcome = write_to_stream(st, writer, output.stream()); !outcome.ok()) {
    return outcome;
  }
  // Reached only after the writer and the flush succeeded, so an output with a failed write is
  // never finished.
  if (const int error_number = output.finish(); error_number != 0) {
    return failure(file_error::system_error, error_number);
  }
  // Set only on full success; after a failure the caller's identity is unchanged.
  if (written != nullptr) *written = output.identity();
  return {};
}

}  // namespace tesmor
