#include "front/file_batch.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "front/base/console.hpp"
#include "front/convert.hpp"
#include "front/file_meetings.hpp"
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
        while (all_done_before_ < outcomes_.size() && outcomes_[all_done_before_].done) {
          ++all_done_before_;
        }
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
    const earlier_files& waits = waits_[i];
    changed_.wait(lock, [&] {
      return (!waits.all || all_done_before_ == i) &&
             std::all_of(waits.files.begin(), waits.files.end(), [&](std::size_t earlier) {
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
  std::size_t all_done_before_ = 0;  // the first file not done
};

// A worker's stack: many times what a conversion puts on it (a few KiB; its tables are in
// the record's memory), and little address space beside each worker's image.
constexpr std::size_t worker_stack_bytes = std::size_t{256} << 10;

// A file being converted holds at most its input and its output open.
constexpr std::size_t descriptors_per_file = 2;

// How many files to convert at once: as asked, or one per core, never more than the files,
// nor more than the temporary outputs that a signal can find and remove, nor more than can
// hold their files open at once (at least one: a run of one file at a time fails as it does).
std::size_t worker_count(unsigned jobs, std::size_t files) {
  const std::size_t asked = jobs != 0 ? jobs : system_io::usable_processors();
  const std::size_t workers = std::min({asked, files, temporary_outputs::slot_count});
  if (workers <= 1) return workers;
  const std::size_t open_at_once =
      system_io::free_descriptors(static_cast<unsigned>(workers * descriptors_per_file)) /
      descriptors_per_file;
  return std::max<std::size_t>(1, std::min(workers, open_at_once));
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
  system_io::share_one_heap();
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
