// The conversion of one input file, the same for the command line, the fuzz target and the
// benchmark: open, identify, allocate, load, name the output, open it, write, finish.
#pragma once

#include <cstdio>

#include "front/base/decoder_state.hpp"
#include "front/base/kept_buffer.hpp"
#include "front/options.hpp"

namespace tesmor {

// The raster, the writer's buffer and the block of one file serve the next as well.
struct run_memory {
  kept_buffer raster;
  kept_buffer writer;
  kept_buffer block;         // decoder_state::block_memory
  kept_buffer output_block;  // decoder_state::output_block_memory
};

// Converts the file name (or under identify_only reports its make and model) with the
// record's writer and brightness; every failure is reported on standard error, an
// allocation failure included. Returns the file's status: 0 done, 1 failed. The record keeps
// nothing of the file afterwards but what identification read (byte order, make, model,
// sizes).
int convert_file(decoder_state& st, const run_settings& run, const char* name);

}  // namespace tesmor
