// The run: options, then every input file in turn.
#pragma once

#include "front/decoder_state.hpp"
#include "front/options.hpp"

namespace tesmor {

// Converts or identifies one input file; gives its status (0 done, 1 failed).
int process_file(decoder_state& st, const run_settings& run, const char* name);

// The whole program: gives the exit status, 1 after a refused command line, otherwise the
// status of the last file.
int run_command_line(int argc, const char* const* argv);

}  // namespace tesmor
