// The front end's side of the system: the standard descriptors, the console, output files
// opened by name. One source file per platform implements it.
#pragma once

#include <cstdio>

namespace tesmor::system_io {

// Gives each of descriptors 0, 1 and 2 that the program was started without a stand-in, so
// that no file it opens later takes one of them and receives what is meant for a standard
// stream (a message inside an image). A write to a stand-in fails as it would on the closed
// descriptor. Called before anything is opened.
void hold_standard_descriptors();

// Returns whether the stream is an interactive console, which an image must not be sent to.
bool is_terminal(std::FILE* stream);

// Whether the argument is the system's own way to ask a program for help, answered as --help
// is: "/?" on Windows, as cmd's own commands take it; none elsewhere, where "/?" is a name.
bool asks_for_help(const char* argument);

// Makes the stream carry bytes unchanged, as a file opened for binary writing does.
void use_binary_mode(std::FILE* stream);

// Opens name, exactly as given, for binary writing: created, or emptied when it exists. Null
// when that fails, with the reason in errno.
std::FILE* open_for_writing(const char* name);

// Returns 0 when name is an existing folder, else the reason it is none (ENOENT, ENOTDIR).
int folder_error(const char* name);

}  // namespace tesmor::system_io
