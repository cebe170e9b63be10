// POSIX: the lowest free descriptor goes to the next file opened, so a closed standard one is
// taken by the null device first; streams are binary already, any terminal is a console, and
// "/?" is a file name like any other. Linux tells which processors the process may use
// (taskset, a container's share) and lets the process choose its threads' stack size.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "front/system_io.hpp"
#include "front/temporary_outputs.hpp"

namespace tesmor::system_io {

namespace {

void unlink_path(const char* path) { unlink(path); }

// The signals that end_by_signal handles: those of for_each_ending_signal that the parent
// left at their default action; set before any thread starts. The handler blocks them all
// while it runs, so that it never runs twice on one thread.
sigset_t handled_signals;

// Removes what is being written, then ends the process by the signal, as its default action
// would have: the signal is raised again once the action is the default, and reaches this
// thread as the handler unblocks it.
void end_by_signal(int signal_number) {
  if (!temporary_outputs::remove_all(unlink_path)) {
    // Another thread is removing them for a signal of its own, and ends the process next.
    for (;;) pause();
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
}

// The thread's signal mask before hold_ending_signals.
thread_local sigset_t mask_before_hold;

// Calls f for every signal whose default action ends the process and that comes from outside
// it: the terminal, another process, a timer or a limit of the system. A fault of the
// program's own (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) keeps its default
// action and its core file. SIGXFSZ is not among them: it is ignored, so that a write past the
// file-size limit fails as a write does.
template <class F>
void for_each_ending_signal(F f) {
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU}) {
    f(signal_number);
  }
#ifdef SIGPOLL
  f(SIGPOLL);
#endif
#ifdef SIGPWR
  f(SIGPWR);
#endif
#ifdef SIGSTKFLT
  f(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) f(real_time);
#endif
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

int create_new(const char* name, const earlier_file& earlier) {
  // A file that replaces another is made private and takes the other's rights before a byte
  // is in it, so that nobody opens it while it grants more than the earlier file did.
  const mode_t created = earlier.regular ? 0600 : 0666;
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, created);
  if (fd >= 0 && earlier.regular) take_rights_of(fd, earlier);
  return fd;
}

std::FILE* stream_of_new(int fd, const char* name) {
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
  sigemptyset(&handled_signals);
  for_each_ending_signal([](int signal_number) {
    struct sigaction before {};
    if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_DFL) {
      sigaddset(&handled_signals, signal_number);
    }
  });
  struct sigaction handler {};
  handler.sa_handler = end_by_signal;
  handler.sa_mask = handled_signals;
  for_each_ending_signal([&](int signal_number) {
    if (sigismember(&handled_signals, signal_number) == 1)
      sigaction(signal_number, &handler, nullptr);
  });
  std::signal(SIGXFSZ, SIG_IGN);
}

void hold_ending_signals() noexcept {
  pthread_sigmask(SIG_BLOCK, &handled_signals, &mask_before_hold);
}

void release_ending_signals() noexcept { pthread_sigmask(SIG_SETMASK, &mask_before_hold, nullptr); }

int folder_error(const char* name) {
  struct stat info {};
  if (stat(name, &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

name_kind kind_of(const char* name) {
  struct stat info {};
  if (lstat(name, &info) != 0) return errno == ENOENT ? name_kind::plain : name_kind::unknown;
  return S_ISLNK(info.st_mode) ? name_kind::link : name_kind::plain;
}

std::string followed_name(const char* name) {
  const std::unique_ptr<char, decltype(&std::free)> followed(realpath(name, nullptr), &std::free);
  return followed != nullptr ? std::string(followed.get()) : std::string();
}

unsigned free_descriptors(unsigned wanted) {
  // Counted by taking them, since the limit does not say how many the process holds already
  // (a parent may leave some open). Copies of standard error, which is always open, are taken
  // and given back at once.
  std::array<int, 256> taken{};
  unsigned count = 0;
  const unsigned most = std::min(wanted, static_cast<unsigned>(taken.size()));
  for (; count < most; ++count) {
    taken[count] = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (taken[count] < 0) break;
  }
  for (unsigned i = 0; i < count; ++i) close(taken[i]);
  return count;
}

void share_one_heap() {
#if defined(__GLIBC__)
  // glibc reserves a heap for a thread the first time it allocates, 64 MiB of address space
  // on a 64-bit system. The workers' large buffers are mapped on their own and the rest is
  // small, so they share the first heap.
  mallopt(M_ARENA_MAX, 1);
#endif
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
