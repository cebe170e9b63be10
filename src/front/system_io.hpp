// The front end's side of the system: the standard descriptors, the console, output files
// opened by name. One source file per platform implements it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "raw/input/system_file.hpp"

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

// Whether name holds a '"', which no name can hold on Windows: there it comes of a folder typed
// with a '\' before its closing quote, which cmd's rules take for a quote inside the argument
// ("My Pics\" a.raf gives one argument, My Pics" a.raf). Never elsewhere, where '"' is a
// character like any other.
bool holds_quote_of_no_name(const char* name);

// Makes the stream carry bytes unchanged, as a file opened for binary writing does.
void use_binary_mode(std::FILE* stream);

// Returns the identity of the file that the stream writes to, or an unknown one.
system_file::identity identity_of(std::FILE* stream);

// What the user set on the regular file that has a name, which the file that replaces it takes:
// its permission bits, owner and group. Nothing for a link, a FIFO or a new name, and nothing on
// Windows, whose new file gets the attributes of a plain create.
struct earlier_file {
  bool regular = false;
  unsigned long mode = 0;
  unsigned long owner = 0;
  unsigned long group = 0;
};

// Returns whether a file written whole may take name: 0, or the error number with which an open of
// name for writing would fail before anything is written (a folder, a file that may not be
// written, a folder part that cannot be reached). Anything else there is replaced; earlier
// holds what a regular file of the name keeps.
int replaceable(const char* name, earlier_file& earlier);
// Creates the file name for writing, exclusively and never through a link, and returns its
// descriptor. It takes the permission bits of earlier, and its owner and group where the system
// lets this process give them (they stay the process's otherwise, and a set-user-ID or
// set-group-ID bit goes with an owner or group that could not be given), before anything is
// written; without an earlier regular file, the mode that a plain create gives (0666 less the
// umask). -1 when that fails, with the reason in errno (EEXIST when name exists, whatever it
// is). On POSIX it takes no lock that a signal handler on this thread could hold: a handler may
// be waiting for it on another thread.
int create_new(const char* name, const earlier_file& earlier);
// Returns a stream for binary writing on fd, the descriptor create_new gave for name; when that
// fails, closes fd and removes name, and returns null with the reason in errno.
std::FILE* stream_of_new(int fd, const char* name);
// Returns whether anything has the name (a file, a link, a folder), or whether that cannot be
// told.
bool name_taken(const char* name);
// Returns 0 once the data of the file that the stream writes is on the disk, or the error number
// of a write that failed on the way there; a file system that keeps no data to write out
// returns 0 at once.
int write_out(std::FILE* stream);
// Renames from to to, replacing whatever has the name to; returns false with the reason in
// errno.
bool rename_over(const char* from, const char* to);
// Removes the file name, if it can.
void remove_file(const char* name) noexcept;
// Returns this process's number, which tells its temporary files from those of other runs.
unsigned long process_id();

// From now on a signal from outside whose default action ends the process (an interrupt, a
// termination, a hang-up, a closed pipe, a timer, a CPU-time limit, a user's signal) removes
// the temporary outputs first and then ends it by that signal; where the parent ignores one,
// it stays ignored. A write past the file-size limit fails as a write does instead of ending
// the run. Called before any thread starts.
void remove_temporary_outputs_on_signals();
// Keeps the signals of remove_temporary_outputs_on_signals from being handled on this thread
// (they go to another thread, or wait) until release_ending_signals; not nested.
void hold_ending_signals() noexcept;
void release_ending_signals() noexcept;

// Returns 0 when name is an existing folder, else the reason it is none (ENOENT, ENOTDIR).
int folder_error(const char* name);

// What the last part of a name is, the name itself not followed: a link (a symbolic link; on
// Windows any reparse point, a junction too), or anything else or nothing at all ("plain"),
// or unknown where the system cannot say (a folder part that cannot be searched).
enum class name_kind { plain, link, unknown };
name_kind kind_of(const char* name);
// Returns the name that name leads to with every link on the way followed, whose last part is
// no link; empty when it leads to nothing or the system cannot follow it.
std::string followed_name(const char* name);

// Returns how many more descriptors (handles) the process could open now, counted up to
// wanted: the limit on them less those already open.
unsigned free_descriptors(unsigned wanted);

// From now on the threads that the run starts share the process's heap, where the C library
// would reserve address space for a heap of each thread's own (glibc).
void share_one_heap();

// The processors that this process may run on, at least 1: -j 0 converts as many files at
// a time.
unsigned usable_processors();

// From now on a thread that the run starts gets a stack of bytes, where the system would give
// it the size of the process's stack limit (Linux): a small limit would be too small for it,
// and a large one reserved for each thread. Elsewhere threads keep the system's own size.
void set_thread_stacks(std::size_t bytes);

}  // namespace tesmor::system_io
