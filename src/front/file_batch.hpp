// The loop over the run's input files: in turn, with one record and memory for them all, or
// several at a time (-j), each worker with its own, leaving the same messages, files and
// status as in turn.
#pragma once

#include <string>
#include <vector>

#include "front/base/decoder_state.hpp"
#include "front/options.hpp"

namespace tesmor {

// Converts every file with a record set up as configured, up to run.jobs at a time (64 at
// most), and returns 1 when any file failed, else 0. Each file's messages reach standard error in
// the order of the files, as a run of one file at a time writes them; so does every output, because
// files whose names meet run in their order. Under -c and -i the files go one at a time.
int convert_files(const decoder_state& configured, const run_settings& run,
                  const std::vector<std::string>& names);

}  // namespace tesmor
