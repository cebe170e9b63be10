#include "front/base/kept_buffer.hpp"

#include <algorithm>

namespace tesmor {

void* kept_buffer::take(std::size_t bytes) noexcept {
  bytes = std::max<std::size_t>(bytes, 1);
  if (bytes <= size_) return data_;
  // The old memory goes first, so that a run never holds both.
  release();
  data_ = allocate_large(bytes);
  if (data_ != nullptr) size_ = bytes;
  return data_;
}

void kept_buffer::release() noexcept {
  if (data_ != nullptr) free_large(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace tesmor
