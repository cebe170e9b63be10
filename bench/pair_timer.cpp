// Times commands run in turn, A then B (then C...), so that all of them see the same state
// of the machine, and prints their median wall times and peak resident memory on one line:
//
//   tesmor_bench_pair RUNS WARMUP COMMAND-A... -- COMMAND-B... [-- COMMAND-C...]
//   -> median_a_ms median_b_ms ... peak_rss_a_kib peak_rss_b_kib ... failures
//
// Each child's standard output and standard error go to /dev/null. Peak memory is the
// largest ru_maxrss that wait4 reports for the child over all runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

struct sample {
  double ms = 0;
  long rss_kib = 0;
  bool failed = false;
};

sample run_once(char* const* argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  sample s;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
    std::perror(argv[0]);
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  s.ms = std::chrono::duration<double, std::milli>(end - start).count();
  s.rss_kib = usage.ru_maxrss;
  s.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tesmor_bench_pair RUNS WARMUP COMMAND... [-- COMMAND...]...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int warmup = std::atoi(argv[2]);
  std::vector<std::vector<char*>> commands(1);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[i]);
    }
  }
  for (auto& command : commands) {
    if (command.empty()) {
      std::fprintf(stderr, "tesmor_bench_pair: empty command\n");
      return 2;
    }
    command.push_back(nullptr);
  }

  for (int i = 0; i < warmup; ++i) {
    for (auto& command : commands) run_once(command.data());
  }
  std::vector<std::vector<double>> times(commands.size());
  std::vector<long> peak(commands.size(), 0);
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      const sample s = run_once(commands[c].data());
      times[c].push_back(s.ms);
      peak[c] = std::max(peak[c], s.rss_kib);
      failures += s.failed;
    }
  }
  for (const auto& t : times) std::printf("%.3f ", median(t));
  for (const long p : peak) std::printf("%ld ", p);
  std::printf("%d\n", failures);
  return 0;
}
