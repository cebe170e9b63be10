#include "front/convert.hpp"

#include <cerrno>
#include <new>
#include <string>

#include "front/messages.hpp"
#include "front/stream_output.hpp"
#include "front/system_io.hpp"
#include "raw/identify.hpp"
#include "raw/input.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

// Releases what a file holds in the shared record, on every way out of the file.
struct file_scope {
  decoder_state& st;
  ~file_scope() {
    st.input_file = nullptr;
    st.raster = nullptr;  // its memory stays for the next file
  }
};

int error_number_or_io(int error_number) { return error_number != 0 ? error_number : EIO; }

// Where the output of this input goes: the input name up to its last '.', anywhere in the
// name, then the extension.
std::string output_name_for(const char* input_name, const char* extension) {
  std::string name = input_name;
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  name += extension;
  return name;
}

// Opening this name for writing would empty the input itself.
bool names_the_input(const std::string& output, const char* input,
                     const system_file::identity& input_id) {
  return output == input || system_file::identity_of(output.c_str()).same_file_as(input_id);
}

// Flushes the output and closes it unless the caller owns it; a failure on the way is
// reported.
bool finish_output(stream_ptr& out, bool caller_owns, const char* name) {
  std::FILE* f = out.get();
  // A write that failed inside the writer left its reason; the flush of a stream already in
  // error may report none of its own.
  int error_number = output_failure(f);
  errno = 0;
  bool ok = error_number == 0;
  if (std::fflush(f) != 0 || std::ferror(f)) {
    if (ok) error_number = errno;
    ok = false;
  }
  if (caller_owns) {
    std::clearerr(f);
    out.release();
  } else {
    errno = 0;
    if (std::fclose(out.release()) != 0 && ok) {
      ok = false;
      error_number = errno;
    }
  }
  if (!ok) {
    error_number = error_number_or_io(error_number);
    if (error_number == EPIPE) system_io::closed_pipe_found();
    front_messages::system_error(name, error_number);
  }
  return ok;
}

int convert(decoder_state& st, const run_settings& run, const char* name) {
  file_scope scope{st};
  st.input_name = name;

  raw_input input(name);
  if (input.open_error() != 0) {
    front_messages::system_error(name, input.open_error());
    return 1;
  }
  st.input_file = &input;
  if (identify_file(st) != 0) return 1;
  if (run.identify_only) {
    front_messages::identified(st);
    return 0;
  }
  if (st.writer == write_psd && (st.width > psd_max_side || st.height > psd_max_side)) {
    front_messages::too_large_for_psd(st);
    return 1;
  }

  // The memory may hold the last file's raster: the loader assigns every sample of this one.
  st.raster = static_cast<std::uint16_t*>(st.raster_memory.take(2 * st.sample_count()));
  out_of_memory(st, st.raster, out_of_memory_in::main);
  if (st.verbose) front_messages::loading(st);
  st.loader(st);
  const system_file::identity input_id = input.identity();
  const bool samples_missing = input.samples_missing();
  input.close();
  st.input_file = nullptr;
  int status = 0;
  if (samples_missing) {
    front_messages::unexpected_end_of_file(st);
    status = 1;
  }

  const bool caller_owns = run.output_stream != nullptr;
  stream_ptr out;
  std::string output_name;
  if (caller_owns) {
    output_name = run.output_stream_name;
    out.reset(run.output_stream);
  } else {
    output_name = output_name_for(name, run.output_extension);
    if (names_the_input(output_name, name, input_id)) {
      front_messages::refusing_to_overwrite_input(st);
      return 1;
    }
    out.reset(system_io::open_for_writing(output_name.c_str()));
    if (!out) {
      front_messages::system_error(output_name.c_str(), errno);
      return 1;
    }
    prepare_output_stream(out.get());
  }
  if (st.verbose) front_messages::writing(output_name.c_str());
  forget_output_failures();  // so that a failed write leaves its own reason, not an earlier one
  st.writer(st, out.get());
  if (!finish_output(out, caller_owns, output_name.c_str())) status = 1;
  return status;
}

}  // namespace

void prepare_output_stream(std::FILE* out) { std::setvbuf(out, nullptr, _IONBF, 0); }

int convert_file(decoder_state& st, const run_settings& run, const char* name) {
  try {
    return convert(st, run, name);
  } catch (const out_of_memory_error&) {
    // Reported where the allocation failed. What the run kept goes too, so that the next
    // file starts with all the memory there is.
  } catch (const std::bad_alloc&) {
    report_out_of_memory(st, out_of_memory_in::main);  // the output name
  }
  st.raster_memory.release();
  st.psd_memory.release();
  return 1;
}

}  // namespace tesmor
