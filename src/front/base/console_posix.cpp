// POSIX: the bytes of the text, whatever standard error is.
#include <cstdio>

#include "front/base/console.hpp"

namespace tesmor {

bool write_to_standard_error(const char* text, std::size_t size) {
  const bool written = std::fwrite(text, 1, size, stderr) == size;
  return std::fflush(stderr) == 0 && written;
}

}  // namespace tesmor
