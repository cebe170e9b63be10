#include "front/convert.hpp"

#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "front/base/stream_output.hpp"
#include "front/messages.hpp"
#include "front/output_names.hpp"
#include "front/run_inputs.hpp"
#include "front/system_io.hpp"
#include "raw/identify.hpp"
#include "raw/input/raw_input.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

// Owns a stream that the conversion opened, and closes it. A stream that someone else opened
// (a standard stream, a caller's) is never put in one.
struct stream_closer {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using stream_ptr = std::unique_ptr<std::FILE, stream_closer>;

// Takes back what the record was lent for the file, on every way out of the file; the memory
// itself stays with its owner.
struct file_scope {
  decoder_state& st;
  ~file_scope() {
    st.input_file = nullptr;
    st.raster = nullptr;
    st.writer_memory = nullptr;
  }
};

int error_number_or_io(int error_number) { return error_number != 0 ? error_number : EIO; }

// Flushes the output and closes it when the conversion opened it (owned holds it then); a
// caller's stream stays open. A failure on the way is reported.
bool finish_output(std::FILE* out, stream_ptr owned, const char* name) {
  // A write that failed inside the writer left its reason; the flush of a stream already in
  // error may report none of its own.
  int error_number = output_failure(out);
  errno = 0;
  bool ok = error_number == 0;
  if (std::fflush(out) != 0 || std::ferror(out)) {
    if (ok) error_number = errno;
    ok = false;
  }
  if (owned) {
    errno = 0;
    if (std::fclose(owned.release()) != 0 && ok) {
      ok = false;
      error_number = errno;
    }
  } else {
    std::clearerr(out);  // the next file's failure is its own
  }
  if (!ok) front_messages::system_error(name, error_number_or_io(error_number));
  return ok;
}

int convert(decoder_state& st, const run_settings& run, run_memory& memory, const char* name) {
  file_scope scope{st};
  st.input_name = name;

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
  st.loader(st);
  const system_file::identity input_id = input.identity();
  const bool samples_missing = input.samples_missing();
  input.close();  // done with: only the output is open while it is written
  int status = 0;
  if (samples_missing) {
    front_messages::unexpected_end_of_file(st);
    status = 1;
  }

  // The image goes to the caller's stream, which stays the caller's on every way out of
  // this file, or to a file of its own, which owned closes on every way out.
  std::FILE* out = run.output_stream;
  const char* output_name = run.output_stream_name;
  stream_ptr owned;
  std::string file_name;
  if (out == nullptr) {
    file_name = output_name_for(name, run.output_folder, run.output->extension);
    // Opening the output for writing empties it: it must be neither this input nor another
    // input of the run, read already or still to come.
    const system_file::identity output_id = system_file::identity_of(file_name.c_str());
    if (file_name == name || output_id.same_file_as(input_id)) {
      front_messages::refusing_to_overwrite_input(st);
      return 1;
    }
    if (run.inputs != nullptr && run.inputs->holds(output_id)) {
      front_messages::refusing_to_overwrite_other_input(st, file_name.c_str());
      return 1;
    }
    owned.reset(system_io::open_for_writing(file_name.c_str()));
    if (!owned) {
      front_messages::system_error(file_name.c_str(), errno);
      return 1;
    }
    prepare_output_stream(owned.get());
    out = owned.get();
    output_name = file_name.c_str();
  }
  if (st.verbose) front_messages::writing(output_name);
  forget_output_failures();  // so that a failed write leaves its own reason, not an earlier one
  st.writer_memory = &memory.writer;
  st.writer(st, out);
  if (!finish_output(out, std::move(owned), output_name)) status = 1;
  return status;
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
  return 1;
}

}  // namespace tesmor
