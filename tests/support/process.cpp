#include "process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "raf_builder.hpp"

namespace tesmor::fixtures {

std::filesystem::path tesmor_binary() {
  if (const char* env = std::getenv("TESMOR_BINARY")) return env;
#ifdef TESMOR_BINARY_PATH
  return TESMOR_BINARY_PATH;
#else
  throw std::runtime_error("TESMOR_BINARY is not set");
#endif
}

namespace {

void drain(int out_fd, int err_fd, run_result& result) {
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
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

run_result run_tesmor(const std::vector<std::string>& args, const run_options& options) {
  const std::string binary = tesmor_binary().string();
  std::vector<std::string> words;
  words.push_back(options.empty_argv0     ? std::string()
                  : options.argv0.empty() ? binary
                                          : options.argv0);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  if (!options.empty_argv) {
    for (auto& w : words) argv.push_back(w.data());
  }
  argv.push_back(nullptr);

  int out_pipe[2] = {-1, -1};
  int err_pipe[2];
  if (pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  if (options.stdout_to == run_options::stdout_kind::pipe && pipe(out_pipe) != 0) {
    throw std::runtime_error("pipe");
  }
  int terminal_master = -1;
  int terminal_slave = -1;
  if (options.stdout_to == run_options::stdout_kind::terminal &&
      openpty(&terminal_master, &terminal_slave, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty");
  }

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    switch (options.stdout_to) {
      case run_options::stdout_kind::pipe: dup2(out_pipe[1], STDOUT_FILENO); break;
      case run_options::stdout_kind::terminal: dup2(terminal_slave, STDOUT_FILENO); break;
      case run_options::stdout_kind::path: {
        const int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        break;
      }
    }
    dup2(err_pipe[1], STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (chdir(options.working_directory.c_str()) != 0) _exit(126);
    if (options.address_space_limit) {
      const rlimit limit{*options.address_space_limit, *options.address_space_limit};
      setrlimit(RLIMIT_AS, &limit);
    }
    char* env[] = {nullptr};
    execve(binary.c_str(), argv.data(), env);
    _exit(127);
  }

  close(err_pipe[1]);
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  if (terminal_slave >= 0) close(terminal_slave);
  run_result result;
  drain(out_pipe[0], err_pipe[0], result);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (terminal_master >= 0) close(terminal_master);
  result.exit_status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

run_result run_tesmor_keeping(const std::vector<std::filesystem::path>& inputs,
                              const std::vector<std::string>& args, const run_options& options) {
  std::vector<std::vector<std::uint8_t>> before;
  for (const auto& input : inputs) before.push_back(read_file(input));
  run_result result = run_tesmor(args, options);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(read_file(inputs[i]), before[i]) << inputs[i] << " was changed by the run";
  }
  return result;
}

temp_dir::temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tesmor-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

temp_dir::~temp_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_directory()) names.insert(e.path().lexically_relative(dir).string());
  }
  return names;
}

}  // namespace tesmor::fixtures
