#include "front/base/console.hpp"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

namespace tesmor {

namespace {

thread_local std::string* held_messages = nullptr;

// Gives whether the text went to the held messages.
bool add_to_held(const char* text, std::size_t size) {
  if (held_messages == nullptr) return false;
  try {
    held_messages->append(text, size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

void hold_messages(std::string* held) noexcept { held_messages = held; }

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
  if (size < sizeof fixed) return add_to_held(fixed, size) || write_to_standard_error(fixed, size);
  try {
    std::string text(size, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), size + 1, format, args);
    va_end(args);
    return add_to_held(text.data(), size) || write_to_standard_error(text.data(), size);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace tesmor
