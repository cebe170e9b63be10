#include "front/file_loop.hpp"

#include "front/convert.hpp"
#include "front/file_names.hpp"
#include "front/options.hpp"
#include "front/system_io.hpp"

namespace tesmor {

int run_command_line(int argc, const char* const* argv) {
  decoder_state st;
  run_settings run;
  int first_file = 0;
  if (const std::optional<refusal> refused = read_options(argc, argv, st, run, first_file)) {
    return refused->status;
  }
  if (run.output_stream != nullptr) {
    system_io::use_binary_mode(run.output_stream);
    prepare_output_stream(run.output_stream);
  }

  int status = 0;
  for (const std::string& name : input_file_names(argv + first_file, argc - first_file)) {
    status = convert_file(st, run, name.c_str());
  }
  return status;
}

}  // namespace tesmor
