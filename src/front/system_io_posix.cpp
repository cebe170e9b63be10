// POSIX: streams are binary already, any terminal is a console, and a closed pipe is the
// signal's to handle.
#include <unistd.h>

#include "front/system_io.hpp"

namespace tesmor::system_io {

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void use_binary_mode(std::FILE*) {}

std::FILE* open_for_writing(const char* name) { return std::fopen(name, "wb"); }

void closed_pipe_found() {}

}  // namespace tesmor::system_io
