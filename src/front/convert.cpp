#include "front/convert.hpp"

#include <new>
#include <string>

#include "front/conversion.hpp"
#include "front/messages.hpp"
#include "front/output_names.hpp"
#include "front/run_files.hpp"
#include "front/system_io.hpp"
#include "raw/input/raw_input.hpp"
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
    st.output_block_memory = nullptr;
    st.written_as_loaded = false;
  }
};

// Reports the failure and gives the file's status.
int failed(const decoder_state& st, const run_settings& run, const file_outcome& outcome,
           const char* name) {
  front_messages::file_failed(outcome, st, run.output->format, name);
  return 1;
}

void loading(const decoder_state& st) { front_messages::loading(st); }

void writing(const char* output_name) { front_messages::writing(output_name); }

// Under -v the record asks for the progress messages.
template <typename message>
message if_verbose(const decoder_state& st, message print) {
  return st.verbose ? print : nullptr;
}

int convert(decoder_state& st, const run_settings& run, run_memory& memory, const char* name,
            bool& out_of_memory_seen) {
  file_scope scope{st};
  st.input_name = name;
  // Where an allocation failed, what the run kept goes too, so that the next file starts with
  // all the memory there is.
  auto failed_here = [&](const file_outcome& outcome, const char* shown_name,
                         const char* output_name = nullptr) {
    out_of_memory_seen = outcome.error == file_error::out_of_memory;
    front_messages::file_failed(outcome, st, run.output->format, shown_name, output_name);
    return 1;
  };
  if (system_io::holds_quote_of_no_name(name)) {
    front_messages::file_name_holds_quote(st);
    return 1;
  }

  if (run.output_stream != nullptr && !may_write_to_stream(st, run.files)) return 1;
  raw_input input(name);
  if (const file_outcome outcome = identify_input(st, input); !outcome.ok()) {
    return failed_here(outcome, name);
  }
  if (run.identify_only) return front_messages::identified(st) ? 0 : 1;

  // A file that can be is loaded band by band as it is written; every other one whole first.
  // Its input then stays open beside its output: where the run may open no more than one
  // file beside it, the file is loaded whole.
  // Its gain: docs/performance.md, What each mechanism buys, "loaded while written".
  const bool streamed = may_load_while_writing(st, run.output) &&
                        (run.output_stream != nullptr || system_io::free_descriptors(1) == 1);
  const file_outcome load =
      streamed ? load_while_writing(st, *run.output, memory.raster, memory.block,
                                    memory.output_block, if_verbose(st, loading))
               : load_raster(st, run.output, &memory.raster, memory.block, if_verbose(st, loading));
  if (!load.ok() && !load.image_given) return failed_here(load, name);
  const system_file::identity input_id = input.identity();
  if (!streamed) input.close();  // done with: only the output is open while it is written
  // An image that the file gave only in part is still written.
  int status = load.ok() ? 0 : failed(st, run, load, name);
  // What the load of a file written as it loads made of it, told before a failed write.
  auto after_load = [&] {
    if (!streamed) return;
    if (const file_outcome made = loaded(st); !made.ok()) status = failed(st, run, made, name);
  };

  st.writer_memory = &memory.writer;
  if (run.output_stream != nullptr) {
    // The caller's stream stays the caller's on every way out of this file.
    if (st.verbose) front_messages::writing(run.output_stream_name);
    const file_outcome written = write_to_stream(st, st.writer, run.output_stream);
    after_load();
    if (!written.ok()) {
      return failed_here(written,
                         written.error == file_error::system_error ? run.output_stream_name : name);
    }
    return status;
  }
  const std::string output_name = output_name_for(name, run.output_folder, run.output->extension);
  if (!may_write_to_file(st, run.files, input_id, output_name)) return 1;
  system_file::identity output_id;
  const file_outcome written =
      write_to_file(st, st.writer, output_name, if_verbose(st, writing), &output_id);
  after_load();
  if (!written.ok()) {
    return failed_here(written,
                       written.error == file_error::system_error ? output_name.c_str() : name,
                       output_name.c_str());
  }
  if (run.files != nullptr) run.files->add_output(output_id, st.input_name, input_id);
  return status;
}

}  // namespace

int convert_file(decoder_state& st, const run_settings& run, const char* name) {
  run_memory own;
  run_memory& memory = run.memory != nullptr ? *run.memory : own;
  bool out_of_memory_seen = false;
  try {
    const int status = convert(st, run, memory, name, out_of_memory_seen);
    if (!out_of_memory_seen) return status;
  } catch (const std::bad_alloc&) {
    file_outcome outcome;  // the output name
    outcome.error = file_error::out_of_memory;
    failed(st, run, outcome, name);
  }
  memory.raster.release();
  memory.writer.release();
  memory.block.release();
  memory.output_block.release();
  return 1;
}

}  // namespace tesmor
