// POSIX: the lowest free descriptor goes to the next file opened, so a closed standard one is
// taken by the null device first; streams are binary already, any terminal is a console, and
// "/?" is a file name like any other.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "front/system_io.hpp"

namespace tesmor::system_io {

void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower ones are open by now, so the open lands on fd. Read-only: a write to it
    // fails with EBADF, so that an image sent to a closed standard output under -c still
    // fails its file, and a lost message is as lost as before.
    open("/dev/null", O_RDONLY);
  }
}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

bool asks_for_help(const char*) { return false; }

void use_binary_mode(std::FILE*) {}

std::FILE* open_for_writing(const char* name) { return std::fopen(name, "wb"); }

int folder_error(const char* name) {
  struct stat info {};
  if (stat(name, &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace tesmor::system_io
