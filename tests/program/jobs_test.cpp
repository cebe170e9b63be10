// Several files at a time (-j): whatever the number, a run leaves the messages, files and
// status of a run that takes one file at a time.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "image_headers.hpp"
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

// What every name below dir holds: a link's target, or a file's bytes.
std::map<std::string, std::string> left_in(const fs::path& dir) {
  std::map<std::string, std::string> left;
  for (const std::string& name : names_in(dir)) {
    const fs::path path = dir / name;
    if (fs::is_symlink(path)) {
      left[name] = "a link to " + fs::read_symlink(path).string();
    } else {
      const std::vector<std::uint8_t> bytes = read_file(path);
      left[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return left;
}

// Names that meet only through a link, or through two paths to one folder, meet all the same:
// the later file goes after the earlier one, as in turn, though the earlier takes far longer.
TEST(JobsTest, FilesThatMeetThroughLinksGoInTheirOrder) {
  if (target() == target_system::windows) GTEST_SKIP() << "wine makes no symbolic links";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // besides x.raf (slow) and y.raf (quick)
    std::vector<std::string> args;
    int status;  // of either run
  };
  const std::vector<std::uint8_t> old_file = {'o', 'l', 'd'};
  const Case cases[] = {
      {"an output that is a link to where an earlier output goes",
       [](const fs::path& d) { fs::create_symlink("x.pgm", d / "y.pgm"); },
       {"x.raf", "y.raf"},
       1},
      {"an output that is a link to the file that an earlier output replaces",
       [&](const fs::path& d) {
         write_file(d / "x.pgm", old_file);
         fs::create_symlink("x.pgm", d / "y.pgm");
       },
       {"x.raf", "y.raf"},
       1},
      {"an output that is a link to the file that a later output replaces",
       [&](const fs::path& d) {
         write_file(d / "y.pgm", old_file);
         fs::create_symlink("y.pgm", d / "x.pgm");
       },
       {"x.raf", "y.raf"},
       0},
      {"an input that is a link to where an earlier output goes",
       [](const fs::path& d) { fs::create_symlink("x.pgm", d / "z.raf"); },
       {"x.raf", "z.raf"},
       1},
      {"an input read through a link to the folder that an earlier output goes to",
       [](const fs::path& d) { fs::create_directory_symlink(".", d / "here"); },
       {"x.raf", "here/x.pgm"},
       1},
      {"outputs in one folder by two paths",
       [](const fs::path& d) {
         fs::create_directory(d / "a");
         fs::rename(d / "x.raf", d / "a/x.raf");
         fs::rename(d / "y.raf", d / "a/x.dng");
         fs::create_directory_symlink("a", d / "b");
       },
       {"a/x.raf", "b/x.dng"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> left[2];
    run_result results[2];
    for (int run = 0; run < 2; ++run) {
      temp_dir dir;
      s3pro_file(dir / "x.raf", green_a, full_size);
      s3pro_file(dir / "y.raf", green_b, small);
      c.make(dir.path());
      std::vector<std::string> args = {"-j", run == 0 ? "1" : "3"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      results[run] = run_tesmor(args, in_dir(dir));
      left[run] = left_in(dir.path());
    }
    EXPECT_EQ(results[0].exit_status, c.status) << results[0].err;
    EXPECT_EQ(results[1].exit_status, results[0].exit_status);
    EXPECT_EQ(results[1].err, results[0].err);
    EXPECT_TRUE(left[1] == left[0]) << "the files left differ";
  }
}

// A signal that ends the run while workers are making their files removes every temporary
// file and lets none be made after it: what stays is the inputs and whole outputs, whatever
// the number of workers. The signal comes as the first temporary file appears, while the other
// workers make theirs, and the small files among the large ones keep workers making new ones.
// Standard error is full, so that the run, whose messages wait for it, cannot end before the
// signal however fast its files go. Each case runs many times: the moments when a worker has
// noted its file's name but not yet made the file, or makes it just as the handler removes
// the others, are short. A launcher makes every run slow and valgrind's threads take turns,
// so a few runs there check what the launcher checks.
TEST(JobsTest, SignalRemovesTheTemporaryFileOfEveryWorker) {
  if (const auto why = missing(facility::signals)) GTEST_SKIP() << *why;
  struct jobs_case {
    const char* jobs;
    int files;
  };
  const jobs_case cases[] = {{"3", 12}, {"12", 40}};
  const int rounds = launched() ? 3 : 40;
  // Every fourth file is full-size.
  const auto rows_of = [](int file) { return file % 4 == 0 ? full_size : small; };
  const auto whole_size = [](int rows) {
    return pgm_header(2176, rows, 65535).size() +
           std::uintmax_t{2176} * static_cast<unsigned>(rows) * 2;
  };
  for (const jobs_case& c : cases) {
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(testing::Message() << "-j " << c.jobs << ", round " << round);
      temp_dir dir;
      std::vector<std::string> args = {"-v", "-4", "-j", c.jobs};
      std::map<std::string, std::uintmax_t> whole;
      for (int i = 0; i < c.files; ++i) {
        std::string base = std::to_string(i);
        base.insert(0, 1, 'f');
        s3pro_file(dir / (base + ".raf"), green_a, rows_of(i));
        args.push_back(base + ".raf");
        whole[base + ".pgm"] = whole_size(rows_of(i));
      }
      run_options options;
      options.working_directory = dir.path();
      options.signal_while_writing = SIGTERM;
      const run_result r = run_tesmor(args, options);
      EXPECT_EQ(r.exit_status, 128 + SIGTERM);
      for (const std::string& name : names_in(dir.path())) {
        if (name.ends_with(".raf")) continue;
        SCOPED_TRACE(name);
        if (whole.count(name) == 0) {
          ADD_FAILURE() << "a file the run should not leave";
          continue;
        }
        EXPECT_EQ(fs::file_size(dir / name), whole[name]) << "an output not whole";
      }
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
