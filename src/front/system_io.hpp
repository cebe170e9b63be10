// The front end's side of the system: the console, and output files opened by name. One
// source file per platform implements it.
#pragma once

#include <cstdio>

namespace tesmor::system_io {

// Whether the stream is an interactive console, which an image must not be sent to.
bool is_terminal(std::FILE* stream);

// Makes the stream carry bytes unchanged, as a file opened for binary writing does.
void use_binary_mode(std::FILE* stream);

// Opens name, exactly as given, for binary writing: created, or emptied when it exists.
std::FILE* open_for_writing(const char* name);

}  // namespace tesmor::system_io
