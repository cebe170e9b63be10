#include "front/file_loop.hpp"

#include "front/file_batch.hpp"
#include "front/file_names.hpp"
#include "front/options.hpp"
#include "front/run_inputs.hpp"
#include "front/system_io.hpp"
#include "write/writers.hpp"

namespace tesmor {

int run_command_line(int argc, const char* const* argv) {
  system_io::hold_standard_descriptors();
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
  // Every input is noted before the first output is written; under -i and -c nothing is
  // opened by name for writing.
  run_inputs inputs;
  if (!run.identify_only && run.output_stream == nullptr) {
    for (const std::string& name : names) inputs.add(name.c_str());
    run.inputs = &inputs;
  }

  return convert_files(st, run, names);
}

}  // namespace tesmor
