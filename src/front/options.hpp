// The command line: options first, then the input files.
#pragma once

#include <optional>

#include "front/decoder_state.hpp"

namespace tesmor {

// Settings that hold for the whole run and that only the front end reads.
struct run_settings {
  bool identify_only = false;
  bool to_stdout = false;
  const char* output_extension = ".pgm";
  int first_file = 1;  // index of the first input file in the argument list
};

// Reads the options into st (brightness, verbose, writer) and run. Gives no value when the
// files are to be processed, or the exit status of a command line that was refused after
// its message was printed.
std::optional<int> read_options(int argc, const char* const* argv, decoder_state& st,
                                run_settings& run);

// The number at the start of a -b argument, which begins with a digit: its longest leading
// decimal part (no hexadecimal form), narrowed to float; beyond float's range is infinity.
float parse_brightness(const char* text);

}  // namespace tesmor
