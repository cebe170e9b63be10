// POSIX files: open(2), fstat(2), and positional reads, vectored where the system has them.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "raw/input/system_file.hpp"

namespace tesmor::system_file {

namespace {

int descriptor(handle file) { return static_cast<int>(file); }

identity identity_from(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

#ifdef IOV_MAX
constexpr std::size_t system_max_ranges = IOV_MAX;
#else
constexpr std::size_t system_max_ranges = 16;  // the least that POSIX grants
#endif
// iovec has the layout of byte_range on every system, but is not the same type.
constexpr std::size_t ranges_per_call = std::min<std::size_t>(system_max_ranges, 1024);

// One positional read of some ranges; -1 with errno on failure.
ssize_t read_once(int fd, const byte_range* ranges, std::size_t count, std::int64_t position) {
#if defined(__APPLE__) || defined(TESMOR_NO_PREADV)
  // preadv is only on recent macOS; a read of the first range alone is always there.
  (void)count;
  return pread(fd, ranges[0].data, ranges[0].size, static_cast<off_t>(position));
#else
  iovec vectors[ranges_per_call];
  const std::size_t n = std::min(count, ranges_per_call);
  for (std::size_t i = 0; i < n; ++i) vectors[i] = {ranges[i].data, ranges[i].size};
  return preadv(fd, vectors, static_cast<int>(n), static_cast<off_t>(position));
#endif
}

}  // namespace

opened open_for_reading(const char* name) {
  opened result;
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  result.file = fd;
  struct stat info;
  if (fstat(fd, &info) == 0) {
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

std::size_t max_ranges_per_read() { return ranges_per_call; }

std::size_t read_at(handle file, const byte_range* ranges, std::size_t count,
                    std::int64_t position) {
  std::size_t delivered = 0;
  while (count > 0) {
    const ssize_t got = read_once(descriptor(file), ranges, count, position);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end of the file, or a read that failed
    auto left = static_cast<std::size_t>(got);
    delivered += left;
    position += got;
    // Move past the ranges filled; a range filled in part is asked for again from there.
    while (count > 0 && left >= ranges->size) {
      left -= ranges->size;
      ++ranges;
      --count;
    }
    if (count > 0 && left > 0) {
      const byte_range rest{static_cast<unsigned char*>(ranges->data) + left, ranges->size - left};
      const std::size_t more = read_at(file, &rest, 1, position);
      delivered += more;
      position += static_cast<std::int64_t>(more);
      if (more < rest.size) break;
      ++ranges;
      --count;
    }
  }
  return delivered;
}

}  // namespace tesmor::system_file
