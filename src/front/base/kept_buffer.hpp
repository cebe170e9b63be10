// Memory that the run keeps from one file to the next. A fresh page costs the system a
// fault and a clearing on its first touch, about as much as reading and writing a whole file
// here, so the raster and the writer's tables of one file serve the next as well; only a larger
// file makes them grow. Large buffers are put on huge pages where the system offers them.
// 11% on a batch of 24 -3 files, up to 8% with -4, over fresh memory per file (bench/run.sh)
#pragma once

#include <cstddef>

namespace tesmor {

class kept_buffer {
 public:
  kept_buffer() = default;
  ~kept_buffer() { release(); }
  kept_buffer(const kept_buffer&) = delete;
  kept_buffer& operator=(const kept_buffer&) = delete;
  kept_buffer(kept_buffer&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  kept_buffer& operator=(kept_buffer&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }

  // At least bytes bytes (at least one), holding whatever the last file left there, or zeros
  // when they are new; null when the memory cannot be had, and then nothing is kept. A user
  // must assign every byte it later reads.
  void* take(std::size_t bytes) noexcept;
  // Gives the memory back to the system.
  void release() noexcept;

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// Zero-filled memory from the system, on huge pages where it has them and the size is worth
// it; null when there is none. Given back with the same size.
void* allocate_large(std::size_t bytes) noexcept;
void free_large(void* data, std::size_t bytes) noexcept;

}  // namespace tesmor
