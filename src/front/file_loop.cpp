#include "front/file_loop.hpp"

#include <new>

#include "front/base/console.hpp"
#include "front/file_batch.hpp"
#include "front/file_names.hpp"
#include "front/messages.hpp"
#include "front/options.hpp"
#include "front/run_files.hpp"
#include "front/system_io.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

int run(int argc, const char* const* argv) {
  decoder_state st;
  run_settings run;
  int first_file = 0;
  if (const std::optional<early_exit> ended = read_options(argc, argv, st, run, first_file)) {
    return ended->status;
  }
  if (run.output_stream != nullptr) {
    system_io::use_binary_mode(run.output_stream);
    prepare_output_stream(run.output_stream);
  }

  const std::vector<std::string> names = input_file_names(argv + first_file, argc - first_file);
  // Every input is noted before the first output is written; under -i nothing is written.
  run_files files;
  if (!run.identify_only) {
    for (const std::string& name : names) files.add_input(name.c_str());
    if (run.output_stream != nullptr) {
      files.set_output_stream(system_io::identity_of(run.output_stream));
    }
    run.files = &files;
  }

  return convert_files(st, run, names);
}

}  // namespace

int run_command_line(int argc, const char* const* argv) {
  system_io::hold_standard_descriptors();
  system_io::remove_temporary_outputs_on_signals();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // The run's own memory (the list of names, the set of inputs) could not be had.
    front_messages::out_of_memory_in_main();
    return 1;
  }
}

}  // namespace tesmor
