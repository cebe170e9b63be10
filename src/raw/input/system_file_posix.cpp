// POSIX files: open(2), fstat(2), and positional reads with pread(2).
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "raw/input/system_file.hpp"

namespace tesmor::system_file {

namespace {

int descriptor(handle file) { return static_cast<int>(file); }

identity identity_from(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

// Returns whether a FIFO, opened without waiting, holds nothing and has no writer, and so reads
// as the empty file it is. A byte is read only when none is waiting: a writer's next byte may
// arrive meanwhile, and is lost with a FIFO that is refused in any case.
bool empty_without_writer(int fd) {
  int waiting = 0;
  if (ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) return false;
  unsigned char byte = 0;
  ssize_t got = 0;
  do {
    got = ::read(fd, &byte, 1);
  } while (got < 0 && errno == EINTR);
  return got == 0;
}

// Returns whether the file cannot be read at a position of the program's choosing (a pipe, a
// FIFO with a writer, a terminal), which the program reads in no other way.
bool unseekable(int fd, const struct stat& info) {
  if (S_ISREG(info.st_mode) || lseek(fd, 0, SEEK_CUR) >= 0 || errno != ESPIPE) return false;
  return !(S_ISFIFO(info.st_mode) && empty_without_writer(fd));
}

}  // namespace

opened open_for_reading(const char* name) {
  opened result;
  // A FIFO without a writer would hold the run up: it opens at once, and reads as empty.
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat info;
  const bool known = fstat(fd, &info) == 0;
  if (known && (S_ISDIR(info.st_mode) || unseekable(fd, info))) {
    ::close(fd);
    result.error = S_ISDIR(info.st_mode) ? EISDIR : ESPIPE;
    return result;
  }
  result.file = fd;
  if (known) {
    result.size = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
    result.id = identity_from(info);
  }
  return result;
}

void close(handle file) noexcept {
  if (file != invalid_handle) ::close(descriptor(file));
}

identity identity_of(const char* name) {
  struct stat info;
  if (stat(name, &info) != 0) return {};
  return identity_from(info);
}

std::size_t read_at(handle file, void* data, std::size_t size, std::int64_t position, int& error) {
  auto* at = static_cast<unsigned char*>(data);
  std::size_t delivered = 0;
  while (delivered < size) {
    const ssize_t got = pread(descriptor(file), at + delivered, size - delivered,
                              static_cast<off_t>(position + static_cast<std::int64_t>(delivered)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) break;  // the end of the file, or a read that failed
    delivered += static_cast<std::size_t>(got);
  }
  return delivered;
}

}  // namespace tesmor::system_file
