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

void raw_input::close() noexcept {
  system_file::close(file_);
  file_ = system_file::invalid_handle;
  size_ = 0;
  window_end_ = window_start_;
}

std::size_t raw_input::available(std::size_t n) const {
  if (position_ < 0 || position_ >= size_) return 0;
  return static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(n), size_ - position_));
}

int raw_input::get_through_window() {
  const std::size_t n = available(window_size);
  if (n == 0) return -1;
  const system_file::byte_range range{window_, n};
  const std::size_t got = system_file::read_at(file_, &range, 1, position_);
  window_start_ = position_;
  window_end_ = position_ + static_cast<std::int64_t>(got);
  if (got == 0) return -1;
  return window_[position_++ - window_start_];
}

std::size_t raw_input::read(void* out, std::size_t n) {
  const system_file::byte_range range{out, n};
  return read(&range, 1);
}

std::size_t raw_input::read(const system_file::byte_range* ranges, std::size_t count) {
  // Small reads inside the window are served from it; everything else goes to the system.
  if (count == 1 && position_ >= window_start_ &&
      position_ + static_cast<std::int64_t>(ranges[0].size) <= window_end_) {
    std::memcpy(ranges[0].data, window_ + (position_ - window_start_), ranges[0].size);
    position_ += static_cast<std::int64_t>(ranges[0].size);
    return ranges[0].size;
  }
  std::size_t wanted = 0;
  for (std::size_t i = 0; i < count; ++i) wanted += ranges[i].size;
  const std::size_t allowed = available(wanted);
  if (allowed == 0) return 0;
  std::size_t got;
  if (allowed == wanted) {
    got = system_file::read_at(file_, ranges, count, position_);
  } else {
    // Ask only for what the file holds: cut the ranges at its end.
    std::size_t kept = 0;
    std::size_t left = allowed;
    while (left > ranges[kept].size) left -= ranges[kept++].size;
    system_file::byte_range last{ranges[kept].data, left};
    got = kept == 0 ? 0 : system_file::read_at(file_, ranges, kept, position_);
    if (got == allowed - left) {
      got += system_file::read_at(file_, &last, 1, position_ + static_cast<std::int64_t>(got));
    }
  }
  position_ += static_cast<std::int64_t>(got);
  return got;
}

std::int64_t raw_input::pass_over(std::int64_t n) {
  const std::int64_t held =
      position_ < 0 || position_ >= size_ ? 0 : std::min(n, size_ - position_);
  position_ += n;
  return held;
}

}  // namespace tesmor
