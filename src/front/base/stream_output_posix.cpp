// POSIX: the C library's stream writes until the system refuses, and keeps the reason in errno.
#include <cerrno>

#include "front/base/stream_output.hpp"

namespace tesmor {

void write_output(std::FILE* out, const void* bytes, std::size_t size) {
  std::fwrite(bytes, 1, size, out);
}

void forget_output_failures() { errno = 0; }

int output_failure(std::FILE* out) { return std::ferror(out) ? errno : 0; }

}  // namespace tesmor
