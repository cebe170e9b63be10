// Windows: a console shows the text of a message only when it is given UTF-16; the bytes of
// UTF-8 text come out garbled there, whatever its code page. Redirected to a file or a pipe,
// standard error gets the same UTF-8 bytes as on every other system, in text mode as ever
// (each "\n" as "\r\n").
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "front/base/console.hpp"
#include "front/base/wide_names.hpp"

namespace tesmor {

namespace {

// Old consoles refuse a single write of more than about 64 KiB.
constexpr std::size_t console_chunk = 8192;

bool write_to_console(HANDLE console, const char* text, std::size_t size) {
  std::wstring wide;
  for (const wchar_t c : wide_text(text, size)) {
    if (c == L'\n') wide += L'\r';  // a console may be set to take "\n" as a line feed alone
    wide += c;
  }
  for (std::size_t done = 0; done < wide.size();) {
    std::size_t n = std::min(console_chunk, wide.size() - done);
    // A chunk never ends between the two halves of a surrogate pair.
    if (done + n < wide.size() && IS_HIGH_SURROGATE(wide[done + n - 1])) --n;
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(n), &written, nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool write_to_standard_error(const char* text, std::size_t size) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
  DWORD mode = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) return write_to_console(h, text, size);
  const bool written = std::fwrite(text, 1, size, stderr) == size;
  return std::fflush(stderr) == 0 && written;
}

}  // namespace tesmor
