#include "front/convert.hpp"

#include <cerrno>
#include <new>
#include <string>

#include "front/base/stream_output.hpp"
#include "front/messages.hpp"
#include "front/output_names.hpp"
#include "front/run_files.hpp"
#include "front/system_io.hpp"
#include "front/whole_output.hpp"
#include "raw/identify.hpp"
#include "raw/input/raw_input.hpp"
#include "raw/messages.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

// Takes back what the record was lent for the file, on every way out of the file; the memory
// itself stays with its owner.
struct file_scope {
  decoder_state& st;
  ~file_scope() {
    st.input_file = nullptr;
    st.raster = nullptr;
    st.writer_memory = nullptr;
    st.block_memory = nullptr;
  }
};

int error_number_or_io(int error_number) { return error_number != 0 ? error_number : EIO; }

// Flushes the stream and reports a write that failed on the way; the stream stays open, and
// its next file's failure is its own.
bool flush_output(std::FILE* out, const char* name) {
  // A write that failed inside the writer left its reason; the flush of a stream already in
  // error may report none of its own.
  int error_number = output_failure(out);
  errno = 0;
  bool ok = error_number == 0;
  if (std::fflush(out) != 0 || std::ferror(out)) {
    if (ok) error_number = errno;
    ok = false;
  }
  std::clearerr(out);
  if (!ok) front_messages::system_error(name, error_number_or_io(error_number));
  return ok;
}

// Writes the image to the file of its own, which takes the name only when the whole image is
// in it; a failure is reported and leaves the name as it was. The run notes the output.
int write_to_file(decoder_state& st, const run_settings& run, const std::string& name,
                  const system_file::identity& input_id) {
  whole_output output(name);
  if (output.stream() == nullptr) {
    if (output.error() == EEXIST) {
      // The name itself may well be free: the temporary names beside it are not.
      front_messages::no_temporary_name(name.c_str(), folder_part_of(name));
    } else {
      front_messages::system_error(name.c_str(), output.error());
    }
    return 1;
  }
  prepare_output_stream(output.stream());
  if (st.verbose) front_messages::writing(name.c_str());
  forget_output_failures();  // so that a failed write leaves its own reason, not an earlier one
  st.writer(st, output.stream());
  if (!flush_output(output.stream(), name.c_str())) return 1;
  if (const int error_number = output.finish(); error_number != 0) {
    front_messages::system_error(name.c_str(), error_number);
    return 1;
  }
  if (run.files != nullptr) run.files->add_output(output.identity(), st.input_name, input_id);
  return 0;
}

int convert(decoder_state& st, const run_settings& run, run_memory& memory, const char* name) {
  file_scope scope{st};
  st.input_name = name;
  if (system_io::holds_quote_of_no_name(name)) {
    front_messages::file_name_holds_quote(st);
    return 1;
  }

  if (run.output_stream != nullptr && !may_write_to_stream(st, run.files)) return 1;
  raw_input input(name);
  if (input.open_error() != 0) {
    front_messages::system_error(name, input.open_error());
    return 1;
  }
  st.input_file = &input;
  if (identify_file(st) != 0) return 1;
  if (run.identify_only) return front_messages::identified(st) ? 0 : 1;
  if (!fits(*run.output, st.width, st.height)) {
    front_messages::too_large_for_format(st, run.output->format);
    return 1;
  }

  // The memory may hold the last file's raster: the loader assigns every sample of this one.
  st.raster = static_cast<std::uint16_t*>(memory.raster.take(2 * st.sample_count()));
  out_of_memory(st, st.raster, out_of_memory_in::main);
  if (st.verbose) front_messages::loading(st);
  st.block_memory = &memory.block;
  st.loader(st);
  const system_file::identity input_id = input.identity();
  const bool samples_missing = input.samples_missing();
  const int read_error = input.read_error();
  input.close();  // done with: only the output is open while it is written
  int status = 0;
  if (samples_missing) {
    // The image is still written, with zeros where the samples could not be read.
    if (read_error != 0) {
      front_messages::system_error(name, read_error);
    } else {
      raw_messages::unexpected_end_of_file(st);
    }
    status = 1;
  }

  st.writer_memory = &memory.writer;
  if (run.output_stream != nullptr) {
    // The caller's stream stays the caller's on every way out of this file.
    if (st.verbose) front_messages::writing(run.output_stream_name);
    forget_output_failures();  // so that a failed write leaves its own reason, not an earlier one
    st.writer(st, run.output_stream);
    if (!flush_output(run.output_stream, run.output_stream_name)) status = 1;
    return status;
  }
  const std::string output_name = output_name_for(name, run.output_folder, run.output->extension);
  if (!may_write_to_file(st, run.files, input_id, output_name)) return 1;
  return write_to_file(st, run, output_name, input_id) != 0 ? 1 : status;
}

}  // namespace

int convert_file(decoder_state& st, const run_settings& run, const char* name) {
  run_memory own;
  run_memory& memory = run.memory != nullptr ? *run.memory : own;
  try {
    return convert(st, run, memory, name);
  } catch (const out_of_memory_error&) {
    // Reported where the allocation failed. What the run kept goes too, so that the next
    // file starts with all the memory there is.
  } catch (const std::bad_alloc&) {
    report_out_of_memory(st, out_of_memory_in::main);  // the output name
  }
  memory.raster.release();
  memory.writer.release();
  memory.block.release();
  return 1;
}

}  // namespace tesmor
