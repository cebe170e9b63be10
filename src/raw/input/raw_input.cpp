/*
 * Serves bytes from a file or a block of memory through one read position. Single-byte reads fill
 * a window that small block reads then reuse; larger ones go straight to the source. Both are
 * first cut to what the input holds, so the memory copy stays within its block.
 */
#include "raw/input/raw_input.hpp"

#include <algorithm>
#include <cstring>

namespace tesmor {

raw_input::raw_input(const char* name) {
  const system_file::opened f = system_file::open_for_reading(name);
  file_ = f.file;
  open_error_ = f.error;
  size_ = f.size;
  identity_ = f.id;
}

raw_input::raw_input(const void* data, std::size_t size)
    : memory_(static_cast<const unsigned char*>(data)), size_(static_cast<std::int64_t>(size)) {}

void raw_input::close() noexcept {
  // A second close, such as the destructor's, passes invalid_handle, which system_file::close
  // ignores.
  if (memory_ == nullptr) system_file::close(file_);
  file_ = system_file::invalid_handle;
  memory_ = nullptr;
  size_ = 0;
  window_end_ = window_start_;
}

std::size_t raw_input::read_at_position(void* out, std::size_t n) {
  if (memory_ != nullptr) {
    // Only what the input holds is asked for.
    std::memcpy(out, memory_ + position_, n);
    return n;
  }
  int error = 0;
  const std::size_t got = system_file::read_at(file_, out, n, position_, error);
  // The first failure is kept; a plain end of file leaves error at 0.
  if (read_error_ == 0) read_error_ = error;
  return got;
}

std::size_t raw_input::available(std::size_t n) const {
  if (position_ < 0 || position_ >= size_) return 0;
  return static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(n), size_ - position_));
}

int raw_input::get_through_window() {
  const std::size_t n = available(window_size);
  if (n == 0) return -1;
  const std::size_t got = read_at_position(window_, n);
  // Set even when nothing was read, which leaves the window empty.
  window_start_ = position_;
  window_end_ = position_ + static_cast<std::int64_t>(got);
  if (got == 0) return -1;
  return window_[position_++ - window_start_];
}

std::size_t raw_input::read(void* out, std::size_t n) {
  // Small reads inside the window are served from it; everything else goes to the system.
  if (position_ >= window_start_ && position_ + static_cast<std::int64_t>(n) <= window_end_) {
    std::memcpy(out, window_ + (position_ - window_start_), n);
    position_ += static_cast<std::int64_t>(n);
    return n;
  }
  // Only what the file holds is asked for.
  const std::size_t allowed = available(n);
  if (allowed == 0) return 0;
  const std::size_t got = read_at_position(out, allowed);
  position_ += static_cast<std::int64_t>(got);
  return got;
}

std::int64_t raw_input::pass_over(std::int64_t n) {
  const std::int64_t held =
      position_ < 0 || position_ >= size_ ? 0 : std::min(n, size_ - position_);
  // Moves the full n even past the end: at 90 of 100 bytes, n = 20 returns 10 and leaves 110.
  position_ += n;
  return held;
}

}  // namespace tesmor
