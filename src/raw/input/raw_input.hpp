// The input file of one conversion: it owns the system's handle, knows the file's size and
// keeps its own read position. One rule covers everything outside the file: nothing is read
// there, so a byte asked for before its start or at or after its end is missing. The byte
// reads give -1 for it (the scan's integers then read 0xFF bytes), the sample reader zeros
// and raises samples_missing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raw/input/system_file.hpp"

namespace tesmor {

class raw_input {
 public:
  // Opens name for reading; when that fails, open_error() holds the system's error number.
  explicit raw_input(const char* name);
  // Reads the size bytes at data, which stay there until the input is closed; its identity is
  // no file's.
  raw_input(const void* data, std::size_t size);
  ~raw_input() { close(); }
  raw_input(const raw_input&) = delete;
  raw_input& operator=(const raw_input&) = delete;

  int open_error() const { return open_error_; }
  // Gives the file back to the system; nothing more can be read.
  void close() noexcept;
  // Returns the size of a regular file; anything else (a device, a FIFO without a writer) counts
  // as empty.
  std::int64_t size() const { return size_; }
  const system_file::identity& identity() const { return identity_; }

  std::int64_t position() const { return position_; }
  // A position before the start of the file cannot be reached: it puts the input at the end.
  void seek(std::int64_t position) { position_ = position < 0 ? size_ : position; }

  // Returns the byte at the position, moving on by one; -1 where the file holds none.
  int get() {
    if (position_ >= window_start_ && position_ < window_end_) {
      return window_[position_++ - window_start_];
    }
    return get_through_window();
  }
  // Reads up to n bytes at the position into out, fewer only where the file ends; moves on by
  // what it gave and returns its count.
  std::size_t read(void* out, std::size_t n);
  // Moves on by n bytes without reading them; returns how many of them the file holds.
  std::int64_t pass_over(std::int64_t n);

  // Raised when a read of samples found fewer than it asked for; stays raised.
  bool samples_missing() const { return samples_missing_; }
  void note_samples_missing() { samples_missing_ = true; }
  // The system's error number of the first read that failed for another reason than the end
  // of the file; 0 when none did.
  int read_error() const { return read_error_; }

 private:
  int get_through_window();
  // Reads n bytes at the position without moving it, noting a failed read's reason.
  std::size_t read_at_position(void* out, std::size_t n);
  // Returns the bytes the file holds from the position on, at most n.
  std::size_t available(std::size_t n) const;

  system_file::handle file_ = system_file::invalid_handle;
  const unsigned char* memory_ = nullptr;  // the bytes of an input in memory, or null
  int open_error_ = 0;
  std::int64_t size_ = 0;
  system_file::identity identity_;
  std::int64_t position_ = 0;
  bool samples_missing_ = false;
  int read_error_ = 0;

  // The small reads of identification go through a window of the file.
  static constexpr std::size_t window_size = 4096;
  std::int64_t window_start_ = 0;
  std::int64_t window_end_ = 0;
  unsigned char window_[window_size];
};

}  // namespace tesmor
