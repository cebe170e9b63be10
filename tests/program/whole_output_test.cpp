// An output takes its name only when it is whole: whatever the name led to is replaced, never
// written through, and a write that fails or is interrupted leaves the earlier file of the
// name as it was and nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

std::uint16_t green(int r, int c) { return static_cast<std::uint16_t>(r * 1000 + c); }

fs::path s3pro_file(const fs::path& path, int rows) {
  write_file(path, camera_file(shape_named("FinePix S3Pro"), order::big, green, rows).bytes());
  return path;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The output name is replaced by a file of its own whatever had the name, so that nothing
// it led to is written.
TEST(WholeOutputTest, OutputNameIsReplacedNeverWrittenThrough) {
  const std::vector<std::uint8_t> notes = bytes_of("my notes\n");
  struct Case {
    const char* name;
    std::function<void(const temp_dir&)> make;   // what has the name a.pgm before the run
    std::function<void(const temp_dir&)> check;  // that what it led to is unchanged
    bool windows;                                // wine can make it too
  };
  const Case cases[] = {
      {"a link to a file outside the run",
       [&](const temp_dir& d) {
         write_file(d / "notes.txt", notes);
         fs::create_symlink("notes.txt", d / "a.pgm");
       },
       [&](const temp_dir& d) { EXPECT_EQ(read_file(d / "notes.txt"), notes); }, false},
      {"a dangling link", [](const temp_dir& d) { fs::create_symlink("nowhere.txt", d / "a.pgm"); },
       [](const temp_dir& d) { EXPECT_FALSE(fs::exists(d / "nowhere.txt")); }, false},
      {"a link to a folder",
       [](const temp_dir& d) {
         fs::create_directory(d / "folder");
         fs::create_directory_symlink("folder", d / "a.pgm");
       },
       [](const temp_dir& d) { EXPECT_TRUE(fs::is_empty(d / "folder")); }, false},
      {"a FIFO", [](const temp_dir& d) { mkfifo((d / "a.pgm").c_str(), 0644); }, nullptr, false},
      {"a file with another hard link",
       [&](const temp_dir& d) {
         write_file(d / "other.pgm", notes);
         fs::create_hard_link(d / "other.pgm", d / "a.pgm");
       },
       [&](const temp_dir& d) { EXPECT_EQ(read_file(d / "other.pgm"), notes); }, true},
      {"a file", [&](const temp_dir& d) { write_file(d / "a.pgm", notes); }, nullptr, true},
      {"nothing", nullptr, nullptr, true},
  };
  const temp_dir expected_dir;
  s3pro_file(expected_dir / "a.raf", 2);
  ASSERT_EQ(run_tesmor({"a.raf"}, in_dir(expected_dir)).exit_status, 0);
  const std::vector<std::uint8_t> image = read_file(expected_dir / "a.pgm");
  const mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.windows && target() == target_system::windows) continue;
    temp_dir dir;
    const fs::path input = s3pro_file(dir / "a.raf", 2);
    if (c.make) c.make(dir);
    std::set<std::string> names = names_in(dir.path());
    names.insert("a.pgm");
    const run_result r = run_tesmor_keeping({input}, {"a.raf"}, in_dir(dir));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "a.pgm")));
    EXPECT_EQ(read_file(dir / "a.pgm"), image);
    if (target() != target_system::windows) {
      // The mode of a plain create: 0666 less the umask.
      EXPECT_EQ(fs::status(dir / "a.pgm").permissions(),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                    fs::perms::others_read);
    }
    if (c.check) c.check(dir);
    EXPECT_EQ(names_in(dir.path()), names) << "a temporary file was left behind";
  }
  umask(mask);
}

// A write past the file-size limit fails its file with the system's reason and the run goes
// on; the earlier file of the name stays as it was.
TEST(WholeOutputTest, FileSizeLimitFailsTheFileAndKeepsTheEarlierOutput) {
  if (const auto why = missing(facility::signals)) GTEST_SKIP() << *why;
  temp_dir dir;
  const fs::path big = s3pro_file(dir / "big.raf", 20);
  const fs::path small = s3pro_file(dir / "small.raf", 2);
  const std::vector<std::uint8_t> earlier = bytes_of("earlier\n");
  write_file(dir / "big.pgm", earlier);
  run_options options = in_dir(dir);
  options.file_size_limit = 64 * 1024;  // the 16-bit image of 20 rows is 87 KiB
  const run_result r = run_tesmor_keeping({big, small}, {"-4", "big.raf", "small.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "big.pgm: File too large\n");
  EXPECT_EQ(read_file(dir / "big.pgm"), earlier);
  EXPECT_EQ(fs::file_size(dir / "small.pgm"), 16u + 2u * 2u * 2176u);
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"big.pgm", "big.raf", "small.pgm", "small.raf"}));
}

// A signal that ends the run while an output is being written removes that file, leaves the
// earlier one of the name as it was, and ends the run by the signal: every signal from outside
// whose default action ends the process, those that dump a core file too.
TEST(WholeOutputTest, SignalWhileWritingLeavesTheEarlierOutputAndEndsTheRun) {
  if (const auto why = missing(facility::signals)) GTEST_SKIP() << *why;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR}) {
    SCOPED_TRACE(strsignal(signal_number));
    temp_dir dir;
    const fs::path input = s3pro_file(dir / "a.raf", 2);
    const fs::path next = s3pro_file(dir / "b.raf", 2);
    const std::vector<std::uint8_t> earlier = bytes_of("earlier\n");
    write_file(dir / "a.pgm", earlier);
    run_options options = in_dir(dir);
    options.signal_while_writing = signal_number;
    options.core_limit = 0;
    // The first message goes through; the next, "Writing data to a.pgm...", waits.
    options.stderr_room =
        std::string("Loading FUJIFILM FinePix S3Pro image from a.raf...\n").size();
    const run_result r = run_tesmor_keeping({input, next}, {"-v", "a.raf", "b.raf"}, options);
    EXPECT_EQ(r.exit_status, 128 + signal_number);
    EXPECT_EQ(read_file(dir / "a.pgm"), earlier);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.pgm", "a.raf", "b.raf"}));
  }
}

// A signal that the parent had the run ignore (nohup's hang-up, the interrupt of a shell's
// background job) stays ignored: the run goes on to write what a run without it writes.
TEST(WholeOutputTest, SignalThatTheParentIgnoresLeavesTheRunAsItWas) {
  if (const auto why = missing(facility::signals)) GTEST_SKIP() << *why;
  const auto make = [](const temp_dir& dir) {
    s3pro_file(dir / "a.raf", 2);
    s3pro_file(dir / "b.raf", 3);
    write_file(dir / "a.pgm", bytes_of("earlier\n"));
  };
  const std::vector<std::string> args = {"-v", "a.raf", "b.raf"};
  temp_dir plain_dir;
  make(plain_dir);
  const run_result plain = run_tesmor(args, in_dir(plain_dir));
  ASSERT_EQ(plain.exit_status, 0);
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal_number));
    temp_dir dir;
    make(dir);
    run_options options = in_dir(dir);
    options.ignored_signals = {signal_number};
    options.signal_while_writing = signal_number;
    options.stderr_room =
        std::string("Loading FUJIFILM FinePix S3Pro image from a.raf...\n").size();
    const run_result r = run_tesmor(args, options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, plain.err);
    EXPECT_EQ(names_in(dir.path()), names_in(plain_dir.path()));
    for (const char* output : {"a.pgm", "b.pgm"}) {
      EXPECT_EQ(read_file(dir / output), read_file(plain_dir / output)) << output;
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
