// POSIX: the lowest free descriptor goes to the next file opened, so a closed standard one is
// taken by the null device first; streams are binary already, any terminal is a console, and
// "/?" is a file name like any other. Linux tells which processors the process may use
// (taskset, a container's share).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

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

unsigned usable_processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

}  // namespace tesmor::system_io
