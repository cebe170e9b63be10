// Times commands run in turn, A then B (then C...) in one round and the other way round in
// the next, so that all of them see the same state of the machine and none always comes
// first, and prints on one line, for each command, the median wall time with its quartiles;
// for each command after the first, the median of the first one's time over that command's
// time in the same round, with its quartiles; then each command's peak resident memory and
// median count of page faults, and the number of failed runs:
//
//   tesmor_bench_pair [--fresh DIR] RUNS WARMUP COMMAND-A... -- COMMAND-B... [-- COMMAND-C...]
//   -> a_ms a_q1 a_q3  b_ms b_q1 b_q3 ...  a/b a/b_q1 a/b_q3 ...
//      peak_rss_a_kib peak_rss_b_kib ...  faults_a faults_b ...  failures
//
// With --fresh, every file in DIR whose name does not end in ".raf" is removed before each
// run, untimed, so that each run writes new files instead of replacing the last run's.
//
// The ratio is taken round by round because a round's commands share the machine's state:
// a slow moment slows all of them, and their ratio is steadier than either time.
//
// Each child's standard output and standard error go to /dev/null. Peak memory is the
// largest ru_maxrss that wait4 reports for the child over all runs, page faults its
// ru_minflt + ru_majflt.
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
#include <filesystem>
#include <string>
#include <vector>

#include "spread.hpp"

extern char** environ;

namespace {

using bench::print_spread;
using bench::quantile;

struct sample {
  double ms = 0;
  long rss_kib = 0;
  long faults = 0;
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
  s.faults = usage.ru_minflt + usage.ru_majflt;
  s.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return s;
}

// Removes every file in dir that is not an input.
void remove_outputs(const char* dir) {
  if (dir == nullptr) return;
  for (const auto& item : std::filesystem::directory_iterator(dir)) {
    const std::string name = item.path().filename().string();
    if (item.is_regular_file() && !name.ends_with(".raf")) std::filesystem::remove(item.path());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* fresh = nullptr;
  if (argc >= 3 && std::strcmp(argv[1], "--fresh") == 0) {
    fresh = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: tesmor_bench_pair [--fresh DIR] RUNS WARMUP COMMAND... "
                 "[-- COMMAND...]...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int warmup = std::atoi(argv[2]);
  if (runs < 1) {
    std::fprintf(stderr, "tesmor_bench_pair: RUNS must be at least 1\n");
    return 2;
  }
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
    for (auto& command : commands) {
      remove_outputs(fresh);
      run_once(command.data());
    }
  }
  const std::size_t count = commands.size();
  std::vector<std::vector<double>> times(count);
  std::vector<std::vector<double>> ratios(count);  // ratios[0] stays empty
  std::vector<std::vector<double>> faults(count);
  std::vector<long> peak(count, 0);
  int failures = 0;
  for (int i = 0; i < runs; ++i) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t c = i % 2 == 0 ? k : count - 1 - k;
      remove_outputs(fresh);
      const sample s = run_once(commands[c].data());
      times[c].push_back(s.ms);
      faults[c].push_back(static_cast<double>(s.faults));
      peak[c] = std::max(peak[c], s.rss_kib);
      failures += s.failed;
    }
    for (std::size_t c = 1; c < count; ++c) ratios[c].push_back(times[0].back() / times[c].back());
  }
  for (const auto& t : times) print_spread(t, 3);
  for (std::size_t c = 1; c < count; ++c) print_spread(ratios[c], 4);
  for (const long p : peak) std::printf("%ld ", p);
  for (const auto& f : faults) std::printf("%.0f ", quantile(f, 0.5));
  std::printf("%d\n", failures);
  return 0;
}
