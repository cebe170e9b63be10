#include "front/decoder_state.hpp"

#include "front/console.hpp"

namespace tesmor {

void stream_closer::operator()(std::FILE* f) const noexcept {
  // A stream on descriptor 0, 1 or 2 stands for a standard stream even when it was opened
  // by name (the program was started with one of them closed); a stream without a
  // descriptor at all (a memory stream) is closed like any other.
  const int fd = fileno(f);
  if (f == stdin || f == stdout || f == stderr || (fd >= 0 && fd <= 2)) {
    std::fflush(f);
    return;
  }
  std::fclose(f);
}

void report_out_of_memory(const decoder_state& st, const char* place) {
  print_message("%s: Out of memory in %s\n", st.input_name, place);
}

void out_of_memory(const decoder_state& st, const void* allocation, const char* place) {
  if (allocation != nullptr) return;
  report_out_of_memory(st, place);
  throw out_of_memory_error{};
}

}  // namespace tesmor
