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

// Gives the new file the owner and group of the earlier one where this process may, and then
// its permission bits; a set-user-ID or set-group-ID bit stays only with the owner or group it
// was set for. Whatever the system refuses stays as the create made it.
void take_rights_of(int fd, const earlier_file& earlier) {
  const auto owner = static_cast<uid_t>(earlier.owner);
  const auto group = static_cast<gid_t>(earlier.group);
  auto mode = static_cast<mode_t>(earlier.mode);
  if (fchown(fd, owner, group) != 0) {
    mode &= ~static_cast<mode_t>(S_ISUID);
    if (fchown(fd, static_cast<uid_t>(-1), group) != 0) mode &= ~static_cast<mode_t>(S_ISGID);
  }
  // A file system without permission bits of its own (FAT) refuses, and gives every file the same.
  fchmod(fd, mode);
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

bool holds_quote_of_no_name(const char*) { return false; }

void use_binary_mode(std::FILE*) {}

system_file::identity identity_of(std::FILE* stream) {
  struct stat info;
  if (fstat(fileno(stream), &info) != 0) return {};
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

int replaceable(const char* name, earlier_file& earlier) {
  struct stat info;
  if (lstat(name, &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return 0;
  // A file that its owner keeps from being written stays as it is.
  if (access(name, W_OK) != 0) return errno;
  earlier = {true, static_cast<unsigned long>(info.st_mode & 07777),
             static_cast<unsigned long>(info.st_uid), static_cast<unsigned long>(info.st_gid)};
  return 0;
}

std::FILE* create_new(const char* name, const earlier_file& earlier) {
  // A file that replaces another is made private and takes the other's rights before a byte
  // is in it, so that nobody opens it while it grants more than the earlier file did.
  const mode_t created = earlier.regular ? 0600 : 0666;
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, created);
  if (fd < 0) return nullptr;
  if (earlier.regular) take_rights_of(fd, earlier);
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    const int error = errno;
    close(fd);
    unlink(name);
    errno = error;
  }
  return f;
}

bool name_taken(const char* name) {
  struct stat info;
  return lstat(name, &info) == 0 || errno != ENOENT;
}

int write_out(std::FILE* stream) {
  if (fdatasync(fileno(stream)) == 0) return 0;
  // A file that cannot be synchronised (EINVAL) keeps nothing of its own to write out.
  return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS ? 0 : errno;
}

bool rename_over(const char* from, const char* to) { return std::rename(from, to) == 0; }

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
