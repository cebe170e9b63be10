/*
 * Hands out block memory and turns a null allocation into a thrown out_of_memory_error.
 */
#include "front/base/decoder_state.hpp"

#include "front/base/kept_buffer.hpp"

namespace tesmor {

void out_of_memory(const void* allocation, const char* place) {
  if (allocation != nullptr) return;
  throw out_of_memory_error{place};
}

// The block still belongs to its kept_buffer, so own must outlive every use of it.
void* block_memory(decoder_state& st, kept_buffer& own, const char* place) {
  kept_buffer& memory = st.block_memory != nullptr ? *st.block_memory : own;
  void* block = memory.take(block_bytes);
  out_of_memory(block, place);
  return block;
}

}  // namespace tesmor
