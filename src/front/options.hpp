// The command line: options first, then the input files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "front/base/decoder_state.hpp"
#include "write/writers.hpp"

namespace tesmor {

class run_files;
struct run_memory;

// Settings that hold for the whole run and that only the front end reads.
struct run_settings {
  bool identify_only = false;
  // The stream that every image goes to, under output_stream_name in messages; the caller
  // owns it and it stays open. Null: each image goes to a file named after its input.
  std::FILE* output_stream = nullptr;
  const char* output_stream_name = "standard output";
  // The folder that -o names for the images written by name; empty: beside each input.
  const char* output_folder = "";
  // The chosen writer's row: the extension of the outputs and what the format holds.
  const writer_option* output = &writer_options[0];
  // The run's inputs and the outputs it wrote, which no output may replace; null: only each
  // file's own input is protected.
  run_files* files = nullptr;
  // The memory that the run keeps from file to file; null: each file takes its own.
  run_memory* memory = nullptr;
  // How many files are converted at a time; 0: one per core.
  unsigned jobs = 1;
};

// A command line that ends the run before any file, after its text was printed: a refusal
// (status 1), or the usage or the version asked for (status 0 once it has been written).
struct early_exit {
  int status;
};

// Reads the options into st (brightness, verbose, writer) and run, and the index of the
// first input file into first_file. Returns the early exit of a command line that converts
// nothing.
std::optional<early_exit> read_options(int argc, const char* const* argv, decoder_state& st,
                                       run_settings& run, int& first_file);

// The number at the start of a -b argument, which begins with a digit: its longest leading
// decimal part (no hexadecimal form), narrowed to float; beyond float's range is infinity.
float parse_brightness(const char* text);

// The number at the start of a -j argument, which begins with a digit: its leading decimal
// digits, the largest unsigned value for more than that holds.
unsigned parse_jobs(const char* text);

}  // namespace tesmor
