// What replacing outputs that exist costs the way each file is finished: COUNT outputs of
// BYTES each, written in 256 KiB blocks into new files in DIR and then given their names,
// over COUNT earlier outputs of the same size. Before each timed run the earlier outputs are
// written afresh, untimed, and with --on-disk also synced to the disk and given a second to
// settle, as outputs of an earlier day would be; without it they are only in the page cache,
// as a run a moment earlier leaves them. The ways of finishing:
//
//   rename      rename(2) over the earlier file, which the file system then removes
//   handed-off  the earlier file first linked to a hidden name, so that the rename leaves its
//               blocks alone, and that name removed by a thread the run waits for at its end
//   unremoved   as handed-off, but the hidden names are removed after the clock stops: the
//               rename without the earlier file's removal
//   exchange    renameat2 with RENAME_EXCHANGE, then the earlier file, now under the
//               temporary name, removed
//   synced-rename, synced-handed-off
//               as rename and handed-off, with the new file written out to the disk
//               (fdatasync) before the rename, as tesmor gives an output a name that is taken
//
// The ways run in turn in each round, in one order and then the other, as the pair timer
// runs its commands; the program prints, for each way, the median wall time in ms with its
// quartiles, then the median of each later way's time over the first one's in the same
// round, with its quartiles:
//
//   tesmor_bench_replace [--on-disk] DIR COUNT BYTES ROUNDS WAY...
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>  // rename, and renameat2 with the GNU extensions
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "spread.hpp"

namespace {

using bench::print_spread;

constexpr std::size_t block_size = 1 << 18;
struct alignas(4096) block {
  unsigned char bytes[block_size];
};

// Removes the names given to it, one after the other, on a thread of its own, until it is
// told that no more will come; then the run waits for it.
class remover {
 public:
  remover() : thread_([this] { work(); }) {}
  ~remover() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  remover(const remover&) = delete;
  remover& operator=(const remover&) = delete;
  void remove(std::string name) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      names_.push_back(std::move(name));
    }
    ready_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return done_ || !names_.empty(); });
      if (names_.empty()) return;
      const std::string name = std::move(names_.front());
      names_.pop_front();
      lock.unlock();
      unlink(name.c_str());
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> names_;
  bool done_ = false;
  std::thread thread_;
};

std::string output_name(const std::string& dir, int i) {
  return dir + "/output-" + std::to_string(i) + ".pgm";
}
std::string temporary_name(const std::string& dir, int i) {
  return dir + "/.output-" + std::to_string(i) + ".tmp";
}
std::string hidden_name(const std::string& dir, int i) {
  return dir + "/.output-" + std::to_string(i) + ".old";
}

bool write_file(const std::string& name, unsigned long long bytes, const block& data,
                bool synced = false) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (unsigned long long left = bytes; left > 0 && ok;) {
    const std::size_t n = left < block_size ? static_cast<std::size_t>(left) : block_size;
    ok = write(fd, data.bytes, n) == static_cast<ssize_t>(n);
    left -= n;
  }
  if (ok && synced) ok = fdatasync(fd) == 0;
  return close(fd) == 0 && ok;
}

// The earlier outputs, written as a plain run writes them; synced with on_disk.
bool prepare(const std::string& dir, int count, unsigned long long bytes, bool on_disk,
             const block& data) {
  for (int i = 0; i < count; ++i) {
    unlink(output_name(dir, i).c_str());
    unlink(hidden_name(dir, i).c_str());
    if (!write_file(temporary_name(dir, i), bytes, data) ||
        std::rename(temporary_name(dir, i).c_str(), output_name(dir, i).c_str()) != 0)
      return false;
  }
  if (on_disk) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || syncfs(fd) != 0) return false;
    close(fd);
    sleep(1);
  }
  return true;
}

// Writes the outputs anew, finished the given way; returns the wall time in ms, or a
// negative number when a step failed.
double replace_all(const std::string& dir, int count, unsigned long long bytes,
                   const std::string& given_way, const block& data) {
  const bool synced = given_way.starts_with("synced-");
  const std::string way = synced ? given_way.substr(7) : given_way;
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  {
    std::unique_ptr<remover> off_the_path;
    if (way == "handed-off") off_the_path = std::make_unique<remover>();
    for (int i = 0; i < count && ok; ++i) {
      const std::string name = output_name(dir, i);
      const std::string temporary = temporary_name(dir, i);
      ok = write_file(temporary, bytes, data, synced);
      if (!ok) break;
      if (way == "exchange") {
        ok = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE) == 0 &&
             unlink(temporary.c_str()) == 0;
      } else {
        const bool keep = way != "rename";
        ok = (!keep || link(name.c_str(), hidden_name(dir, i).c_str()) == 0) &&
             std::rename(temporary.c_str(), name.c_str()) == 0;
        if (ok && off_the_path) off_the_path->remove(hidden_name(dir, i));
      }
    }
  }  // the remover's thread is waited for here
  const auto end = std::chrono::steady_clock::now();
  if (way == "unremoved")
    for (int i = 0; i < count; ++i) unlink(hidden_name(dir, i).c_str());
  return ok ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

int usage() {
  std::fprintf(stderr,
               "usage: tesmor_bench_replace [--on-disk] DIR COUNT BYTES ROUNDS WAY...\n"
               "       WAY: rename, handed-off, unremoved, exchange, synced-rename or\n"
               "       synced-handed-off\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool on_disk = argc >= 2 && std::strcmp(argv[1], "--on-disk") == 0;
  if (on_disk) {
    ++argv;
    --argc;
  }
  if (argc < 6) return usage();
  const std::string dir = argv[1];
  const int count = std::atoi(argv[2]);
  const unsigned long long bytes = std::strtoull(argv[3], nullptr, 10);
  const int rounds = std::atoi(argv[4]);
  const std::vector<std::string> ways(argv + 5, argv + argc);
  for (const std::string& way : ways) {
    if (way != "rename" && way != "handed-off" && way != "unremoved" && way != "exchange" &&
        way != "synced-rename" && way != "synced-handed-off")
      return usage();
  }
  if (count < 1 || rounds < 1) return usage();
  const auto data = std::make_unique<block>();
  std::memset(data->bytes, 0x5A, block_size);

  std::vector<std::vector<double>> times(ways.size());
  std::vector<std::vector<double>> ratios(ways.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < ways.size(); ++k) {
      const std::size_t w = round % 2 == 0 ? k : ways.size() - 1 - k;
      if (!prepare(dir, count, bytes, on_disk, *data)) {
        std::perror(dir.c_str());
        return 1;
      }
      const double ms = replace_all(dir, count, bytes, ways[w], *data);
      if (ms < 0) {
        std::perror(ways[w].c_str());
        return 1;
      }
      times[w].push_back(ms);
    }
    for (std::size_t w = 1; w < ways.size(); ++w)
      ratios[w].push_back(times[w].back() / times[0].back());
  }
  for (int i = 0; i < count; ++i) unlink(output_name(dir, i).c_str());
  for (const auto& t : times) print_spread(t, 2);
  for (std::size_t w = 1; w < ways.size(); ++w) print_spread(ratios[w], 3);
  std::printf("\n");
  return 0;
}
