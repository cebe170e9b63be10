#include "front/base/decoder_state.hpp"

#include "front/base/console.hpp"

namespace tesmor {

void report_out_of_memory(const decoder_state& st, const char* place) {
  print_message("%s: Out of memory in %s\n", st.input_name, place);
}

void out_of_memory(const decoder_state& st, const void* allocation, const char* place) {
  if (allocation != nullptr) return;
  report_out_of_memory(st, place);
  throw out_of_memory_error{};
}

}  // namespace tesmor
