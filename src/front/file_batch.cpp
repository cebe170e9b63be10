#include "front/file_batch.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "front/base/console.hpp"
#include "front/convert.hpp"
#include "front/output_names.hpp"
#include "front/system_io.hpp"
#include "front/temporary_outputs.hpp"

namespace tesmor {

namespace {

int convert_in_turn(const decoder_state& configured, const run_settings& run,
                    const std::vector<std::string>& names) {
  decoder_state st = configured;
  run_memory memory;
  run_settings settings = run;
  settings.memory = &memory;
  int status = 0;
  for (const std::string& name : names) status |= convert_file(st, settings, name.c_str());
  return status;
}

// The last part of a name, after its last '/', '\' or ':', with ASCII letters in lower case. Two
// names that give the same may name one file on some file system.
std::string meeting_key(const std::string& name) {
  std::string key = name.substr(name.find_last_of("/\\:") + 1);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// For each file, the earlier files it must wait for: the last one before it whose input or
// output may be its input, and the same for its output; none is the file's own index.
using earlier_files = std::array<std::size_t, 2>;

std::vector<earlier_files> files_to_wait_for(const std::vector<std::string>& names,
                                             const char* folder, const char* extension) {
  std::vector<earlier_files> waits(names.size());
  std::unordered_map<std::string, std::size_t> last_with_key;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::array<std::string, 2> keys = {
        meeting_key(names[i]), meeting_key(output_name_for(names[i], folder, extension))};
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const auto [at, added] = last_with_key.try_emplace(keys[k], i);
      waits[i][k] = at->second;
      at->second = i;
    }
  }
  return waits;
}

// A file's product as the run releases it: its messages and its status.
struct file_outcome {
  std::string messages;
  int status = 1;
  bool done = false;
};

// The files of a run shared by its workers, who take them in order, and by the thread that
// releases their outcomes in order.
class batch {
 public:
  batch(const decoder_state& configured, const run_settings& run,
        const std::vector<std::string>& names)
      : configured_(configured),
        run_(run),
        names_(names),
        waits_(files_to_wait_for(names, run.output_folder, run.output->extension)),
        outcomes_(names.size()) {}

  // Converts files until none is left, with a record and memory of its own.
  void work() {
    decoder_state st = configured_;
    run_memory memory;
    run_settings settings = run_;
    settings.memory = &memory;
    for (std::size_t i = take(); i < names_.size(); i = take()) {
      wait_for_earlier(i);
      file_outcome& outcome = outcomes_[i];
      try {
        // Room for the usual few lines, so that a report of failed memory finds it.
        outcome.messages.reserve(1024);
      } catch (const std::bad_alloc&) {
      }
      hold_messages(&outcome.messages);
      const int status = convert_file(st, settings, names_[i].c_str());
      hold_messages(nullptr);
      {
        const std::lock_guard lock(mutex_);
        outcome.status = status;
        outcome.done = true;
      }
      changed_.notify_all();
    }
  }

  // Writes each file's messages once it is done, in order; returns 1 when any file failed.
  int release_in_order() {
    int status = 0;
    for (file_outcome& outcome : outcomes_) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return outcome.done; });
      }
      if (!outcome.messages.empty()) {
        write_to_standard_error(outcome.messages.data(), outcome.messages.size());
      }
      std::string().swap(outcome.messages);
      status |= outcome.status;
    }
    return status;
  }

 private:
  std::size_t take() {
    const std::lock_guard lock(mutex_);
    return next_ < names_.size() ? next_++ : names_.size();
  }

  void wait_for_earlier(std::size_t i) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return std::all_of(waits_[i].begin(), waits_[i].end(), [&](std::size_t earlier) {
        return earlier == i || outcomes_[earlier].done;
      });
    });
  }

  const decoder_state& configured_;
  const run_settings& run_;
  const std::vector<std::string>& names_;
  const std::vector<earlier_files> waits_;
  std::vector<file_outcome> outcomes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
};

// A worker's stack: many times what a conversion puts on it (a few KiB; its tables are in
// the record's memory), and little address space beside each worker's image.
constexpr std::size_t worker_stack_bytes = std::size_t{256} << 10;

// How many files to convert at once: as asked, or one per core, never more than the files,
// nor more than the temporary outputs that a signal can find and remove.
std::size_t worker_count(unsigned jobs, std::size_t files) {
  const std::size_t asked = jobs != 0 ? jobs : system_io::usable_processors();
  return std::min({asked, files, temporary_outputs::slot_count});
}

}  // namespace

int convert_files(const decoder_state& configured, const run_settings& run,
                  const std::vector<std::string>& names) {
  // Under -c the images follow each other on one stream, and under -i the line is the
  // file's product, whose failed write fails the file.
  const std::size_t workers = worker_count(run.jobs, names.size());
  if (workers <= 1 || run.output_stream != nullptr || run.identify_only) {
    return convert_in_turn(configured, run, names);
  }
  std::optional<batch> files;
  try {
    files.emplace(configured, run, names);
  } catch (const std::bad_alloc&) {
    return convert_in_turn(configured, run, names);
  }
  std::vector<std::thread> threads;
  system_io::set_thread_stacks(worker_stack_bytes);
  try {
    threads.reserve(workers);
    while (threads.size() < workers) threads.emplace_back([&] { files->work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked: those that started take every file.
  } catch (const std::bad_alloc&) {
  }
  // No thread at all: one file at a time, with every message as it comes.
  if (threads.empty()) return convert_in_turn(configured, run, names);
  const int status = files->release_in_order();
  for (std::thread& t : threads) t.join();
  return status;
}

}  // namespace tesmor
