#include "front/base/console.hpp"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

namespace tesmor {

bool print_message(const char* format, ...) {
  // A message fits here but for a long file name. This report may follow a failed
  // allocation, so the heap is used only when the text needs it.
  char fixed[1024];
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(fixed, sizeof fixed, format, args);
  va_end(args);
  if (length < 0) return false;
  const auto size = static_cast<std::size_t>(length);
  if (size < sizeof fixed) return write_to_standard_error(fixed, size);
  try {
    std::string text(size, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), size + 1, format, args);
    va_end(args);
    return write_to_standard_error(text.data(), size);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace tesmor
