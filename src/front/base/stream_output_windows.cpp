// Windows: WriteFile until every byte is written or the system refuses; the error of the call
// that it refused is the reason.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "front/base/stream_output.hpp"
#include "front/base/system_errors.hpp"

namespace tesmor {

namespace {

// The first refusal since the last forget_output_failures, and its stream; each thread writes
// an output of its own.
thread_local std::FILE* failed_stream = nullptr;
thread_local DWORD failure = 0;

}  // namespace

void write_output(std::FILE* out, const void* bytes, std::size_t size) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
  if (h == INVALID_HANDLE_VALUE) {
    // No system file behind the stream (a standard stream that was closed): the C library
    // says so.
    std::fwrite(bytes, 1, size, out);
    return;
  }
  const auto* at = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    DWORD written = 0;
    const bool refused = !WriteFile(h, at, ask, &written, nullptr);
    if (refused || written == 0) {
      if (failed_stream == nullptr) {
        failed_stream = out;
        // A write that takes nothing and gives no error has found no room, as the C library
        // too concludes.
        failure = refused ? GetLastError() : ERROR_HANDLE_DISK_FULL;
      }
      return;
    }
    at += written;
    size -= written;
  }
}

void forget_output_failures() {
  failed_stream = nullptr;
  failure = 0;
  errno = 0;
}

int output_failure(std::FILE* out) {
  if (failed_stream == out) return error_number_of(failure);
  return std::ferror(out) ? errno : 0;
}

}  // namespace tesmor
