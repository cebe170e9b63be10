#include "front/base/decoder_state.hpp"

#include <new>

#include "front/base/console.hpp"
#include "front/base/kept_buffer.hpp"

namespace tesmor {

void report_out_of_memory(const decoder_state& st, const char* place) {
  // Memory is short here: a name whose shown form cannot be had is printed as it is.
  try {
    print_message("%s: Out of memory in %s\n", shown(st.input_name).c_str(), place);
  } catch (const std::bad_alloc&) {
    print_message("%s: Out of memory in %s\n", st.input_name, place);
  }
}

void out_of_memory(const decoder_state& st, const void* allocation, const char* place) {
  if (allocation != nullptr) return;
  report_out_of_memory(st, place);
  throw out_of_memory_error{};
}

void* block_memory(decoder_state& st, kept_buffer& own, const char* place) {
  kept_buffer& memory = st.block_memory != nullptr ? *st.block_memory : own;
  void* block = memory.take(block_bytes);
  out_of_memory(st, block, place);
  return block;
}

}  // namespace tesmor
