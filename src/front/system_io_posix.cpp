// POSIX: streams are binary already, and any terminal is a console.
#include <unistd.h>

#include "front/system_io.hpp"

namespace tesmor::system_io {

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void use_binary_mode(std::FILE*) {}

std::FILE* open_for_writing(const char* name) { return std::fopen(name, "wb"); }

}  // namespace tesmor::system_io
