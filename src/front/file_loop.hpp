// The run from the command line: the options, the output stream of -c, the run's inputs noted
// before any output is written, then the files (convert_files, in turn or several at a time).
#pragma once

namespace tesmor {

// The whole program: returns the exit status, 1 after a refused command line, 0 after the
// usage or the version asked for, otherwise 1 when any file failed and 0 when every file was
// converted or identified.
int run_command_line(int argc, const char* const* argv);

}  // namespace tesmor
