/*
 * Starts the tesmor binary or a helper program in a forked child with a prepared set of
 * descriptors, limits and signals and an empty environment, and collects what it writes and how it
 * ends. TESMOR_BINARY, TESMOR_LAUNCHER and TESMOR_TARGET choose what is run, and through which
 * launcher such as wine or valgrind. A run goes through fixed stages: the argument list and pipes
 * are made, the child sets itself up and calls execve, and the parent closes its copies of the
 * write ends, reads both streams to their end and only then reaps the child. Tests can ask
 * beforehand whether the target and launcher offer what a case needs.
 */
#include "process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "raf_builder.hpp"

namespace tesmor::fixtures {

std::filesystem::path tesmor_binary() {
  // The environment wins over the path built in, so one test build can be pointed at another
  // binary.
  if (const char* env = std::getenv("TESMOR_BINARY")) return env;
#ifdef TESMOR_BINARY_PATH
  return TESMOR_BINARY_PATH;
#else
  throw std::runtime_error("TESMOR_BINARY is not set");
#endif
}

target_system target() {
  const char* env = std::getenv("TESMOR_TARGET");
  // Unset and empty both mean linux. An unknown word throws below, so that a misspelt target does
  // not pass for a Linux run.
  if (env == nullptr || std::string(env).empty() || std::string(env) == "linux") {
    return target_system::linux;
  }
  if (std::string(env) == "windows") return target_system::windows;
  throw std::runtime_error(std::string("TESMOR_TARGET is neither linux nor windows: ") + env);
}

namespace {

// The launcher's words, the first one resolved on PATH here, since the child's empty
// environment has no PATH of its own.
std::vector<std::string> launcher_words() {
  std::vector<std::string> words;
  const char* env = std::getenv("TESMOR_LAUNCHER");
  if (env == nullptr) return words;
  std::istringstream in(env);
  // The words are split at white space only, with no quoting: "valgrind -q" gives two words, and a
  // path with a blank in it would be cut.
  for (std::string word; in >> word;) words.push_back(word);
  // No launcher at all, or one given with a slash, needs no search.
  if (words.empty() || words[0].find('/') != std::string::npos) return words;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry in PATH stands for the current folder, as it does in a shell.
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + words[0];
    if (access(candidate.c_str(), X_OK) == 0) {
      words[0] = candidate;
      return words;
    }
  }
  throw std::runtime_error("TESMOR_LAUNCHER: " + words[0] + " is not on PATH");
}

// Whether the binary is a 32-bit program, from the class byte of an ELF header or the magic
// of a PE optional header.
bool binary_is_32_bit() {
  // The first 4096 bytes are enough for both headers. Bytes beyond what was read count as 0 in the
  // lambda below, so a short or unreadable file cannot cause a read outside the buffer.
  std::vector<std::uint8_t> head(4096);
  std::ifstream in(tesmor_binary(), std::ios::binary);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  const auto at = [&](std::size_t i) -> std::uint32_t { return i < head.size() ? head[i] : 0; };
  if (at(0) == 0x7F && at(1) == 'E' && at(2) == 'L' && at(3) == 'F') return at(4) == 1;
  if (at(0) == 'M' && at(1) == 'Z') {
    // The four bytes at 0x3C are the little-endian offset of the PE signature. The optional header
    // follows 4 signature bytes and 20 of file header, hence pe + 24, and its magic is 0x10B for
    // 32-bit programs.
    const std::size_t pe = at(0x3C) | at(0x3D) << 8 | at(0x3E) << 16 | at(0x3F) << 24;
    return (at(pe + 24) | at(pe + 25) << 8) == 0x10B;
  }
  // Neither kind of header: the test's own pointer size is the best answer left.
  return sizeof(void*) == 4;
}

// Whether a user with no rights of its own (nobody) may start the program: every folder on its
// way must let others through.
bool others_may_run_the_program() {
  // The rights are given up in a child, because the test process could not take them back.
  const pid_t child = fork();
  if (child == 0) {
    const gid_t no_groups[] = {65534};
    // Groups and group id go first: once setuid has given up root, the other two calls would be
    // refused. The uid must be changed for real, since access() checks the real user and not the
    // effective one.
    const bool dropped = setgroups(1, no_groups) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    _exit(dropped && access(tesmor_binary().c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  // A failed fork, a failed wait and a child killed by a signal all count as no.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

bool launched() { return !launcher_words().empty(); }

std::optional<std::string> missing(facility f) {
  // The local name hides the function launched(), hence the qualified call. A returned text is the
  // reason why the facility is missing; nullopt means that it is there.
  const bool launched = tesmor::fixtures::launched();
  const bool windows = target() == target_system::windows;
  switch (f) {
    case facility::full_device:
      if (windows) return "Windows has no /dev/full";
      break;
    case facility::address_space_limit:
      if (windows) return "Windows has no RLIMIT_AS";
      if (launched) return "a memory limit would hold the emulator as well as the program";
      break;
    case facility::program_name:
      if (launched) return "the launcher, not the test, gives the program its argument 0";
      break;
    case facility::signals:
      if (windows) return "Windows has neither POSIX signals nor limits on file sizes";
      break;
    case facility::closed_descriptors:
      if (windows) return "wine puts its own pipes on closed descriptors before the program starts";
      if (launched && std::filesystem::path(launcher_words()[0]).filename() == "valgrind") {
        return "valgrind puts its log on the closed descriptors before the program starts";
      }
      break;
    case facility::another_user:
      // Root must be checked before others_may_run_the_program(), whose child can only change its
      // user as root.
      if (geteuid() != 0) return "only root may start the program as another user";
      if (launched) return "the launcher's own files (valgrind's logs) are not another user's";
      if (!others_may_run_the_program()) {
        return "the program's folder is closed to other users (a clone in a folder of mode 0700)";
      }
      break;
    case facility::descriptor_limit:
      if (windows) return "Windows has no limit on the descriptors of a process";
      if (launched) return "the launcher's own descriptors would count against the limit";
      break;
    case facility::large_memory:
      if (binary_is_32_bit()) return "a 32-bit program has no room for a raster of several GiB";
      break;
  }
  return std::nullopt;
}

namespace {

// A Windows program writes "\r\n" for every "\n" of its text-mode standard error, and of its
// standard output when that carries text.
void unify_line_ends(std::string& text) {
  std::string unified;
  unified.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a "\r" directly before "\n" is dropped: "a\r\nb\r" becomes "a\nb\r".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    unified += text[i];
  }
  text = std::move(unified);
}

// What a terminal shows of the bytes a program sent it: the text, with every line ended by
// "\n". Of the control sequences (wine's console sends some), a move to the right stands for
// blanks; the others (the cursor shown or hidden, a line cleared) show nothing.
std::string shown_on_terminal(const std::string& bytes) {
  std::string shown;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r') continue;
    // An escape as the very last byte begins no sequence and is kept, so that a stray one still
    // shows up in a comparison.
    if (c != '\x1b' || i + 1 == bytes.size()) {
      shown += c;
      continue;
    }
    // Of an escape without "[" only the escape byte is dropped; the byte after it is shown as
    // text.
    if (bytes[i + 1] != '[') continue;
    // Parameters run up to the final byte, which lies from 0x40 to 0x7E. A sequence cut off by the
    // end of the output shows nothing.
    std::size_t end = i + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    if (end == bytes.size()) break;
    if (bytes[end] == 'C') {
      const std::string count = bytes.substr(i + 2, end - i - 2);
      // A missing count means 1: "a\x1b[3Cb" gives "a", three blanks and "b", and "a\x1b[Cb" gives
      // one blank.
      shown.append(count.empty() ? 1 : std::stoul(count), ' ');
    }
    i = end;
  }
  return shown;
}

void drain(int out_fd, int err_fd, run_result& result) {
  // Both streams are polled together. Reading one to its end first could hang, with the program
  // blocked on the full pipe of the other. A negative descriptor is skipped by poll and not
  // counted as open.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = (out_fd >= 0) + (err_fd >= 0);
  if (out_fd < 0) fds[0].fd = -1;
  char buf[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hangup must lead to a read too: it may come with data still waiting, and without data it
      // is the only sign of the end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        // Both 0 and an error end the stream. A terminal's master side reports EIO, not 0, once
        // the other side has been closed by everyone.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Fills the pipe but for room bytes; gives the bytes written. A pipe holds pages, and a short
// write joins the last page where it fits: so every page but the last is filled whole, and
// the last one but for room.
std::size_t fill_pipe(int fd, std::size_t room) {
  constexpr std::size_t page = 4096;
  const int capacity = fcntl(fd, F_GETPIPE_SZ);
  if (capacity <= 0 || room >= page) throw std::runtime_error("cannot fill the pipe");
  const std::string block(page, '#');
  std::size_t written = 0;
  // With a capacity of 65536 and room for 100 bytes, 65436 are written: 15 whole pages and then
  // 3996 bytes, which leaves 100 free in the last page.
  for (std::size_t left = static_cast<std::size_t>(capacity) - room; left > 0;) {
    const ssize_t n = write(fd, block.data(), std::min(left, page));
    if (n <= 0) throw std::runtime_error("cannot fill the pipe");
    written += static_cast<std::size_t>(n);
    left -= static_cast<std::size_t>(n);
  }
  return written;
}

// The files below dir with their sizes.
// Forks a child that the test's end takes along: should the test be killed for its time, the
// program gets SIGTERM, whose handler removes its temporary output, which would otherwise go
// on growing in a folder that nobody removes. Returns 0 in the child.
pid_t fork_tied_to_the_test() {
  // Taken before the fork, for the child to compare with. If the test died before prctl took
  // effect, no signal would ever come, so a child that finds another parent leaves at once.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(126);
  }
  return pid;
}

std::map<std::string, std::uintmax_t> sizes_in(const std::filesystem::path& dir) {
  std::map<std::string, std::uintmax_t> sizes;
  for (const std::string& name : names_in(dir)) {
    std::error_code gone;
    // A file may vanish between the listing and this call. The error code keeps that from
    // throwing, and the size then recorded, the largest value, still differs from a real one.
    sizes[name] = std::filesystem::file_size(dir / name, gone);
  }
  return sizes;
}

// Waits until a file below dir is new or has changed its size, or the child has ended.
void wait_for_a_new_file(const std::filesystem::path& dir,
                         const std::map<std::string, std::uintmax_t>& before, pid_t pid) {
  for (;;) {
    if (sizes_in(dir) != before) return;
    siginfo_t info{};
    // WNOWAIT leaves an ended child unreaped, so its pid stays valid for the kill and the waitpid
    // in run_tesmor. With WNOHANG, si_pid stays 0 while the child runs.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0) {
      return;
    }
    usleep(1000);
  }
}

}  // namespace

run_result run_tesmor(const std::vector<std::string>& args, const run_options& options) {
  const std::string binary = tesmor_binary().string();
  std::vector<std::string> words = launcher_words();
  const bool launched = !words.empty();
  if (launched && (options.empty_argv || options.empty_argv0 || !options.argv0.empty())) {
    throw std::runtime_error("a launched binary's argument 0 is the launcher's to give");
  }
  // What execve starts; the binary itself is then just an argument of the launcher.
  const std::string program = launched ? words[0] : binary;
  if (launched) {
    words.push_back(binary);
  } else {
    words.push_back(options.empty_argv0     ? std::string()
                    : options.argv0.empty() ? binary
                                            : options.argv0);
  }
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  if (!options.empty_argv) {
    // argv points into the strings of words, which must not change from here until execve.
    for (auto& w : words) argv.push_back(w.data());
  }
  argv.push_back(nullptr);

  // -1 marks an end that is not in use; the closing code and drain() both rely on it.
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  const bool out_piped = options.stdout_to == run_options::stdout_kind::pipe ||
                         options.stdout_to == run_options::stdout_kind::closed_pipe;
  if (out_piped && pipe(out_pipe) != 0) throw std::runtime_error("pipe");
  if (options.stdout_to == run_options::stdout_kind::closed_pipe) {
    // With no reader left, the program's first write to standard output raises SIGPIPE, or fails
    // with EPIPE where that signal is ignored.
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  int terminal_master = -1;
  int terminal_slave = -1;
  if (options.stdout_to == run_options::stdout_kind::terminal &&
      openpty(&terminal_master, &terminal_slave, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty");
  }
  // Standard error on a terminal is read from the terminal's other side, as a pipe would be.
  if (options.stderr_to_terminal) {
    if (openpty(&err_pipe[0], &err_pipe[1], nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty");
    }
  } else if (pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe");
  }

  // The pipe is filled and the files are listed before the fork, so that the program finds the
  // pipe nearly full from its first write and its earliest file counts as new.
  const std::size_t filler =
      options.signal_while_writing != 0 ? fill_pipe(err_pipe[1], options.stderr_room) : 0;
  const std::map<std::string, std::uintmax_t> files_before =
      options.signal_while_writing != 0 ? sizes_in(options.working_directory)
                                        : std::map<std::string, std::uintmax_t>{};

  const pid_t pid = fork_tied_to_the_test();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    switch (options.stdout_to) {
      case run_options::stdout_kind::pipe:
      case run_options::stdout_kind::closed_pipe: dup2(out_pipe[1], STDOUT_FILENO); break;
      case run_options::stdout_kind::terminal: dup2(terminal_slave, STDOUT_FILENO); break;
      case run_options::stdout_kind::path: {
        const int mode = options.stdout_appends ? O_APPEND : O_TRUNC;
        // Opened before chdir, so a relative path starts from the test's own folder, not from the
        // program's working directory.
        const int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | mode, 0644);
        dup2(fd, STDOUT_FILENO);
        break;
      }
    }
    if (options.stderr_path.empty()) {
      dup2(err_pipe[1], STDERR_FILENO);
    } else {
      const int fd = open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDERR_FILENO);
    }
    // Closes the spare copies of the pipe ends. A write end left open here, or the input of a
    // helper_program still running, would keep its reader from ever seeing the end.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // After the loop above, so that the list can also take away descriptors 0 to 2, which the dup2
    // calls have just set.
    for (const int fd : options.closed_descriptors) close(fd);
    if (chdir(options.working_directory.c_str()) != 0) _exit(126);
    const auto limit = [](int resource, const std::optional<unsigned long long>& bytes) {
      if (!bytes) return;
      // Soft and hard limit are the same, so a program without privileges cannot raise it again.
      const rlimit value{*bytes, *bytes};
      setrlimit(resource, &value);
    };
    limit(RLIMIT_AS, options.address_space_limit);
    limit(RLIMIT_FSIZE, options.file_size_limit);
    limit(RLIMIT_STACK, options.stack_limit);
    limit(RLIMIT_CORE, options.core_limit);
    limit(RLIMIT_NOFILE, options.descriptor_limit);
    // Every signal at its default action and none blocked, whatever the test's own parent
    // left (a shell's background job ignores SIGINT and SIGQUIT, nohup SIGHUP), but for those
    // that the options ignore.
    sigset_t none;
    // The signal mask and ignored signals survive execve, so they have to be reset here.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) {
      if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
    }
    signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    for (const int ignored : options.ignored_signals) signal(ignored, SIG_IGN);
    // Runs in the child as the last step before execve, so what it changes reaches the program but
    // not the test.
    if (options.just_before_start) options.just_before_start();
    char* env[] = {nullptr};
    execve(program.c_str(), argv.data(), env);
    // 127 means that the program could not be started, 126 that its setup failed, much as in a
    // shell. _exit leaves the test's buffers and exit handlers, copied by the fork, alone.
    _exit(127);
  }

  // While the parent held a write end, drain() would never see the end of the stream.
  close(err_pipe[1]);
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  if (terminal_slave >= 0) close(terminal_slave);
  run_result result;
  if (options.signal_while_writing != 0) {
    // Nothing is read before the signal is sent: draining would empty the pipe and let a blocked
    // program go on.
    wait_for_a_new_file(options.working_directory, files_before, pid);
    kill(pid, options.signal_while_writing);
  }
  // Before waitpid, since a program with more output than a pipe holds ends only if somebody reads
  // it.
  drain(out_pipe[0], err_pipe[0], result);
  // The filler came first in the pipe, so the program's own text starts right behind it.
  result.err.erase(0, std::min(filler, result.err.size()));
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // Kept open until the child has ended; closing it earlier would hang up the terminal that the
  // program writes to.
  if (terminal_master >= 0) close(terminal_master);
  // A death by signal is given as a shell gives it: SIGTERM, 15, becomes 143.
  result.exit_status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (options.stderr_to_terminal) {
    result.err = shown_on_terminal(result.err);
  } else if (target() == target_system::windows) {
    unify_line_ends(result.err);
  }
  // Only on request, because an image on standard output may hold the bytes "\r\n" as data.
  if (target() == target_system::windows && options.text_stdout) unify_line_ends(result.out);
  return result;
}

run_result run_tesmor_keeping(const std::vector<std::filesystem::path>& inputs,
                              const std::vector<std::string>& args, const run_options& options) {
  std::vector<std::vector<std::uint8_t>> before;
  before.reserve(inputs.size());
  for (const auto& input : inputs) before.push_back(read_file(input));
  run_result result = run_tesmor(args, options);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // EXPECT and not ASSERT, so that each input is compared and the result still reaches the
    // caller.
    EXPECT_EQ(read_file(inputs[i]), before[i]) << inputs[i] << " was changed by the run";
  }
  return result;
}

bool helper_program_built(const std::string& name) {
  // Helper programs are looked for beside the tesmor binary.
  return std::filesystem::is_regular_file(tesmor_binary().parent_path() / name);
}

helper_program::helper_program(const std::string& name, const std::vector<std::string>& args,
                               const std::filesystem::path& dir) {
  std::vector<std::string> words = launcher_words();
  words.push_back((tesmor_binary().parent_path() / name).string());
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int in_pipe[2];
  int out_pipe[2];
  if (pipe(in_pipe) != 0) throw std::runtime_error("pipe");
  if (pipe(out_pipe) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork_tied_to_the_test();
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDERR_FILENO);
    // Also drops this child's copy of the write end of its own input; with it open, the helper
    // would never see its input end.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    char* env[] = {nullptr};
    execve(argv[0], argv.data(), env);
    _exit(127);
  }
  // The parent keeps one end of each pipe, owned by the object until its destructor. With
  // out_pipe[1] closed here, first_line() sees the end of the output when the helper ends.
  close(in_pipe[0]);
  close(out_pipe[1]);
  pid_ = pid;
  input_ = in_pipe[1];
  output_ = out_pipe[0];
}

helper_program::~helper_program() {
  // Closed before the wait: a helper that reads until the end of its input would otherwise keep
  // the destructor waiting for ever.
  close(input_);
  close(output_);
  int wstatus = 0;
  while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
  }
}

std::string helper_program::first_line() {
  std::string line;
  char c = 0;
  for (;;) {
    // One byte at a time, so that what follows the line stays in the pipe. If the output ends
    // before a "\n", the part read so far is returned, which may be empty.
    const ssize_t n = read(output_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    if (c != '\r') line += c;
  }
  return line;
}

temp_dir::temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tesmor-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

temp_dir::~temp_dir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    // Names are relative to dir and reach into its subfolders, as in "sub/a.pgm"; the folders
    // themselves are left out.
    if (!e.is_directory()) names.insert(e.path().lexically_relative(dir).string());
  }
  return names;
}

std::string text_of(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> b = read_file(path);
  return {b.begin(), b.end()};
}

}  // namespace tesmor::fixtures
