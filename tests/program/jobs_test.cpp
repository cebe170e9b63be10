// Several files at a time (-j): whatever the number, a run leaves the messages, files and
// status of a run that takes one file at a time.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"
#include "small_s3pro.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

// A full-size S3Pro (1440 rows) takes far longer to convert than a small one (4).
constexpr int full_size = 1440;
constexpr int small = 4;

// Every file below dir with its bytes.
std::map<std::string, std::vector<std::uint8_t>> files_in(const fs::path& dir) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const std::string& name : names_in(dir)) files[name] = read_file(dir / name);
  return files;
}

struct outcome {
  run_result result;
  std::map<std::string, std::vector<std::uint8_t>> files;
};

// Makes the files in a fresh directory and runs tesmor there with jobs before args.
outcome run_with_jobs(const std::function<void(const fs::path&)>& make_files,
                      const std::string& jobs, std::vector<std::string> args) {
  temp_dir dir;
  make_files(dir.path());
  run_options options;
  options.working_directory = dir.path();
  args.insert(args.begin(), {"-j", jobs});
  outcome o;
  o.result = run_tesmor(args, options);
  o.files = files_in(dir.path());
  return o;
}

// Files of every ending: converted, missing, unsupported, refused for each of two reasons,
// and a large one first, so that later files are done before it.
void mixed_files(const fs::path& dir) {
  s3pro_file(dir / "big.raf", green_a, full_size);
  for (const char* name : {"a.raf", "b.raf", "c.raf", "d.raf", "e.raf"})
    s3pro_file(dir / name, green_a, small);
  write_file(dir / "x.pgm",
             camera_file(shape_named("FinePix S3Pro"), order::big, green_b, 4).bytes());
  write_file(dir / "s9000.raf", raf_file::with_camera("FUJIFILM", "FinePix S9000").bytes());
  write_file(dir / "text.raf", std::vector<std::uint8_t>(100, 'x'));
}

TEST(JobsTest, SeveralAtATimeLeaveWhatOneAtATimeLeaves) {
  const std::vector<std::string> files = {"big.raf", "a.raf", "missing.raf", "b.raf", "s9000.raf",
                                          "c.raf",   "x.pgm", "text.raf",    "d.raf", "e.raf"};
  const auto with = [&](std::vector<std::string> options, bool last_fails) {
    options.insert(options.end(), files.begin(), files.end());
    if (last_fails) options.push_back("missing.raf");
    return options;
  };
  const std::vector<std::vector<std::string>> runs = {
      with({"-v"}, false), with({"-v", "-3"}, true), with({"-4", "-b", "2"}, false),
      with({"-2"}, true),  with({"-i"}, false),      with({"-v", "-c"}, true),
  };
  for (const std::vector<std::string>& args : runs) {
    const outcome one = run_with_jobs(mixed_files, "1", args);
    for (const char* jobs : {"3", "0", "99"}) {
      SCOPED_TRACE(std::string("-j ") + jobs + " " + command_line(args));
      const outcome several = run_with_jobs(mixed_files, jobs, args);
      EXPECT_EQ(several.result.exit_status, one.result.exit_status);
      EXPECT_EQ(several.result.err, one.result.err);
      EXPECT_TRUE(several.result.out == one.result.out) << "standard output differs";
      EXPECT_TRUE(several.files == one.files) << "the files left differ";
    }
  }
}

// The messages of the files done while the first large one is still converted wait for it.
TEST(JobsTest, MessagesComeOutInTheOrderOfTheFiles) {
  std::vector<std::string> args = {"-v", "big.raf"};
  std::string expected =
      "Loading FUJIFILM FinePix S3Pro image from big.raf...\nWriting data to big.pgm...\n";
  for (int i = 0; i < 20; ++i) {
    const std::string name = "small" + std::to_string(i) + ".raf";
    args.push_back(name);
    args.push_back("missing" + std::to_string(i) + ".raf");
    expected += "Loading FUJIFILM FinePix S3Pro image from " + name + "...\nWriting data to small" +
                std::to_string(i) + ".pgm...\nmissing" + std::to_string(i) +
                ".raf: No such file or directory\n";
  }
  const outcome o = run_with_jobs(
      [](const fs::path& dir) {
        s3pro_file(dir / "big.raf", green_a, full_size);
        for (int i = 0; i < 20; ++i)
          s3pro_file(dir / ("small" + std::to_string(i) + ".raf"), green_a, small);
      },
      "4", args);
  EXPECT_EQ(o.result.exit_status, 1);
  EXPECT_EQ(o.result.err, expected);
}

// Two inputs with one output name: the output is what the later one makes of it, as when
// the files go in turn, though the earlier one takes far longer. So too for an input that is
// the output of an earlier file: it is read only once that one is written.
TEST(JobsTest, FilesWhoseNamesMeetGoInTheirOrder) {
  const auto make = [](const fs::path& dir) {
    s3pro_file(dir / "shot.raf", green_a, full_size);
    s3pro_file(dir / "shot.dng", green_b, small);
    for (const char* folder : {"a", "b", "out"}) fs::create_directories(dir / folder);
    s3pro_file(dir / "a/card.raf", green_a, full_size);
    s3pro_file(dir / "b/card.dng", green_b, small);
  };
  const std::vector<std::vector<std::string>> runs = {
      {"-4", "shot.raf", "shot.dng"},
      {"-4", "shot.raf", "SHOT.PGM", "shot.pgm"},
      {"-4", "shot.raf", "missing.raf", "shot.dng", "shot.pgm"},
      {"-4", "-o", "out", "a/card.raf", "b/card.dng"},
  };
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(command_line(args));
    const outcome one = run_with_jobs(make, "1", args);
    const outcome several = run_with_jobs(make, "3", args);
    EXPECT_EQ(several.result.exit_status, one.result.exit_status);
    EXPECT_EQ(several.result.err, one.result.err);
    EXPECT_TRUE(several.files == one.files) << "the files left differ";
  }
}

// A signal that ends the run while several files are being written removes every one of
// their temporary files: what stays is the inputs and whole outputs.
TEST(JobsTest, SignalRemovesTheTemporaryFileOfEveryWorker) {
  if (const auto why = missing(facility::signals)) GTEST_SKIP() << *why;
  temp_dir dir;
  std::vector<std::string> args = {"-4", "-j", "3"};
  for (const char* name : {"f0.raf", "f1.raf", "f2.raf", "f3.raf", "f4.raf", "f5.raf"}) {
    s3pro_file(dir / name, green_a, full_size);
    args.push_back(name);
  }
  // The header "P5\n2176 1440\n65535\n" and two bytes a sample.
  const std::uintmax_t whole = 19 + std::uintmax_t{2176} * 1440 * 2;
  run_options options;
  options.working_directory = dir.path();
  // Sent as the first output file appears, while standard error is full.
  options.signal_while_writing = SIGTERM;
  const run_result r = run_tesmor(args, options);
  EXPECT_EQ(r.exit_status, 128 + SIGTERM);
  for (const std::string& name : names_in(dir.path())) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(name.ends_with(".raf") || name.ends_with(".pgm"));
    if (name.ends_with(".pgm")) {
      EXPECT_EQ(fs::file_size(dir / name), whole);
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
