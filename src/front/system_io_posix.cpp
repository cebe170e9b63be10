// POSIX: the lowest free descriptor goes to the next file opened, so a closed standard one is
// taken by the null device first; streams are binary already, any terminal is a console, and
// "/?" is a file name like any other. Linux tells which processors the process may use
// (taskset, a container's share) and lets the process choose its threads' stack size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include "front/system_io.hpp"
#include "front/temporary_outputs.hpp"

namespace tesmor::system_io {

namespace {

void unlink_path(const char* path) { unlink(path); }

// Removes what is being written, then ends the process by the signal, whose handler was reset
// to the default on entry and which is not blocked here.
void end_by_signal(int signal_number) {
  temporary_outputs::remove_all(unlink_path);
  raise(signal_number);
}

}  // namespace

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

system_file::identity identity_of(std::FILE* stream) {
  struct stat info;
  if (fstat(fileno(stream), &info) != 0) return {};
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

int replaceable(const char* name) {
  struct stat info;
  if (lstat(name, &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  // A file that its owner keeps from being written stays as it is.
  if (S_ISREG(info.st_mode) && access(name, W_OK) != 0) return errno;
  return 0;
}

std::FILE* create_new(const char* name) {
  constexpr mode_t plain_create = 0666;
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, plain_create);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    const int error = errno;
    close(fd);
    unlink(name);
    errno = error;
  }
  return f;
}

bool rename_over(const char* from, const char* to) {
#ifdef __linux__
  // The two names are exchanged and the earlier file then removed: ext4 writes a file renamed
  // over another out at once, where an exchanged one waits for the usual writeback.
  // 25% to 52% on one -2 or -4 file, 21% to 92% on batches of 24, over a rename (bench/run.sh)
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
    if (unlink(from) == 0) return true;
    // A folder that took the name meanwhile stays a folder, under its name.
    const int error = errno;
    renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
    errno = error;
    return false;
  }
  // No file of that name, or a file system or system that exchanges none.
#endif
  return std::rename(from, to) == 0;
}

void remove_file(const char* name) noexcept { unlink(name); }

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

void remove_temporary_outputs_on_signals() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction before {};
    if (sigaction(signal_number, nullptr, &before) != 0 || before.sa_handler != SIG_DFL) continue;
    struct sigaction handler {};
    handler.sa_handler = end_by_signal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    sigaction(signal_number, &handler, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

int folder_error(const char* name) {
  struct stat info {};
  if (stat(name, &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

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

void set_thread_stacks([[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  if (pthread_attr_setstacksize(&attributes, bytes) == 0) {
    pthread_setattr_default_np(&attributes);  // on failure threads keep the limit's size
  }
  pthread_attr_destroy(&attributes);
#endif
}

}  // namespace tesmor::system_io
