#include "front/base/console.hpp"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

namespace tesmor {

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The second byte of a UTF-8 C1 control after its 0xC2.
bool is_c1_continuation(unsigned char c) { return c >= 0x80 && c <= 0x9F; }

thread_local std::string* held_messages = nullptr;

// Returns whether the text went to the held messages.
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

std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0xC2 && i + 1 < text.size() &&
        is_c1_continuation(static_cast<unsigned char>(text[i + 1]))) {
      out += '?';
      ++i;
    } else {
      out += is_control(c) ? '?' : text[i];
    }
  }
  return out;
}

char shown(char c) { return is_control(static_cast<unsigned char>(c)) ? '?' : c; }

void show_in_place(char* text) noexcept {
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    const auto c = static_cast<unsigned char>(*in);
    if (c == 0xC2 && is_c1_continuation(static_cast<unsigned char>(in[1]))) {
      *out++ = '?';
      ++in;
    } else {
      *out++ = is_control(c) ? '?' : *in;
    }
  }
  *out = '\0';
}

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
