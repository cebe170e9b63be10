#include "front/file_loop.hpp"

#include "front/convert.hpp"
#include "front/options.hpp"
#include "front/run_inputs.hpp"
#include "front/system_io.hpp"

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

  // Every input is noted before the first output is written; under -i and -c nothing is
  // opened by name for writing.
  run_inputs inputs;
  if (!run.identify_only && run.output_stream == nullptr) {
    for (int i = first_file; i < argc; ++i) inputs.add(argv[i]);
    run.inputs = &inputs;
  }

  int status = 0;
  for (int i = first_file; i < argc; ++i) status = convert_file(st, run, argv[i]);
  return status;
}

}  // namespace tesmor
