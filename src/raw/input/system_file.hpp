// The system's side of reading an input file: opening it by name, its size and identity,
// and reads at a position. Every system call of the input goes through here; one source
// file per platform implements it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesmor::system_file {

// What the file system itself calls one file, whatever name reached it: two names with the
// same identity are the same file (hard links, symbolic links, names that differ in case
// where the file system ignores it). An identity that could not be read matches nothing.
struct identity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool known = false;

  bool same_file_as(const identity& other) const {
    return known && other.known && volume == other.volume && index == other.index;
  }
};

// An open input; invalid_handle when none.
using handle = std::intptr_t;
constexpr handle invalid_handle = -1;

struct opened {
  handle file = invalid_handle;
  int error = 0;          // the system's error number when the open failed
  std::int64_t size = 0;  // bytes of a regular file; 0 for anything else
  identity id;
};

// Opens name, exactly as given, for reading, without waiting for a writer where it is a FIFO.
// A folder is refused with EISDIR, and a file that cannot be read at a chosen position (a pipe,
// a FIFO with a writer) with ESPIPE; a FIFO that holds nothing and has no writer is empty.
opened open_for_reading(const char* name);
void close(handle file) noexcept;

// Returns the identity of the file that name leads to, or an unknown one.
identity identity_of(const char* name);

// Reads size bytes at position into data; returns the bytes delivered, which are fewer only at
// the end of the file or when the read failed, and then error holds the system's error number.
std::size_t read_at(handle file, void* data, std::size_t size, std::int64_t position, int& error);

}  // namespace tesmor::system_file
