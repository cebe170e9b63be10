// Output handed to the stream in whole blocks that start at multiples of the block size from
// the start of the output. A file system takes a write of whole aligned blocks in large pages;
// the same bytes in writes that straddle them (what a stream makes of a short header followed
// by large writes) cost more.
// Its gain: docs/performance.md, What each mechanism buys, "aligned 256 KiB block output".
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "front/base/decoder_state.hpp"
#include "front/base/kept_buffer.hpp"
#include "front/base/stream_output.hpp"

namespace tesmor {

// A block being filled: a writer puts its bytes straight into the free part and commits them;
// a full block goes to the stream. A block of block_bytes (256 KiB) is large enough for few
// system calls and small enough to stay in cache while it is filled. Failed writes show in
// output_failure. Into the record's output memory the whole file is one block, filled in
// place and sent nowhere.
class block_output {
 public:
  // The block is the file's output block or block memory (decoder_state), or its output
  // memory.
  block_output(decoder_state& st, std::FILE* out)
      : out_(out),
        block_(st.output_memory != nullptr ? st.output_memory
                                           : static_cast<unsigned char*>(output_block(st, own_))),
        capacity_(st.output_memory != nullptr ? st.output_memory_size : block_bytes) {}
  block_output(const block_output&) = delete;
  block_output& operator=(const block_output&) = delete;

  unsigned char* free_space() { return block_ + used_; }
  std::size_t free_bytes() const { return capacity_ - used_; }
  // The next n bytes of free space now hold output.
  void commit(std::size_t n) {
    used_ += n;
    if (used_ == capacity_) send();
  }
  // Copies bytes in, across block ends where they fall.
  void put(const void* bytes, std::size_t count) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
      const std::size_t n = std::min(count, free_bytes());
      std::memcpy(free_space(), from, n);
      commit(n);
      from += n;
      count -= n;
    }
  }
  // Sends what the last block holds.
  void finish() { send(); }

 private:
  void send() {
    if (out_ == nullptr) return;  // the output memory, which holds the file as it is filled
    if (used_ > 0) write_output(out_, block_, used_);
    used_ = 0;
  }

  static void* output_block(decoder_state& st, kept_buffer& own) {
    if (st.output_block_memory == nullptr) return block_memory(st, own, out_of_memory_in::main);
    void* block = st.output_block_memory->take(block_bytes);
    out_of_memory(block, out_of_memory_in::main);
    return block;
  }

  std::FILE* out_;
  kept_buffer own_;  // when the record lends no block memory
  unsigned char* block_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace tesmor
