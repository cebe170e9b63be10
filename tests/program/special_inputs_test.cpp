// Inputs that are not plain files say what they are and never hold the run up: a folder is a
// folder, a FIFO without a writer is read as the empty file it then is, and what cannot be
// read at a position of the program's choosing (a pipe, a FIFO with a writer) is said to be so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"
#include "small_s3pro.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

TEST(SpecialInputsTest, FolderIsADirectory) {
  temp_dir dir;
  fs::create_directory(dir / "card.raf");
  run_options options;
  options.working_directory = dir.path();
  for (const char* mode : {"-2", "-i", "-c"}) {
    SCOPED_TRACE(mode);
    options.stdout_to = run_options::stdout_kind::path;
    options.stdout_path = "/dev/null";
    const run_result r = run_tesmor({mode, "card.raf"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "card.raf: Is a directory\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{});
  }
}

// Were the open to wait for a writer, the run would never end.
TEST(SpecialInputsTest, FifoWithoutAWriterDoesNotStopTheRun) {
  if (target() == target_system::windows) GTEST_SKIP() << "Windows has no FIFO of this kind";
  temp_dir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.raf").c_str(), 0644), 0);
  write_file(dir / "b.raf", raf_file::with_camera("FUJIFILM", "FinePix S5000").bytes());
  run_options options;
  options.working_directory = dir.path();
  const run_result r = run_tesmor({"-i", "pipe.raf", "b.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "pipe.raf: unsupported file format.\nb.raf is a FUJIFILM FinePix S5000 image.\n");
}

// The file is good; only the way it comes cannot be read as the program reads. The next file
// of the run is converted, and what a FIFO's writer sent stays in it for another reader.
TEST(SpecialInputsTest, InputThatCannotBeReadAtAPositionIsAnIllegalSeek) {
  if (target() == target_system::windows) GTEST_SKIP() << "Windows has no FIFO of this kind";
  temp_dir source;
  const std::vector<std::uint8_t> raf = read_file(s3pro_file(source / "a.raf"));
  ASSERT_LE(raf.size(), 65536u) << "a pipe or a FIFO holds the whole file";
  // Standard input a pipe that holds the whole file, its writer gone: cat a.raf | tesmor.
  const std::function<void()> piped_standard_input = [&raf] {
    int ends[2];
    if (pipe(ends) != 0 ||
        write(ends[1], raf.data(), raf.size()) != static_cast<ssize_t>(raf.size()) ||
        dup2(ends[0], STDIN_FILENO) < 0) {
      _exit(126);
    }
    close(ends[0]);
    close(ends[1]);
  };
  struct Case {
    const char* name;
    const char* input;  // in the run's folder
    bool fifo;          // input is a FIFO whose writer the test holds
    bool written;       // the writer has sent the whole file
  };
  const Case cases[] = {
      {"a pipe on standard input", "/dev/stdin", false, false},
      {"a FIFO whose writer sent the file", "pipe.raf", true, true},
      {"a FIFO whose writer sent nothing yet", "pipe.raf", true, false},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"-2", "-i", "-c"}) {
      SCOPED_TRACE(std::string(c.name) + " " + mode);
      temp_dir dir;
      const fs::path next = s3pro_file(dir / "b.raf");
      int writer = -1;
      run_options options = in_dir(dir);
      if (c.fifo) {
        ASSERT_EQ(mkfifo((dir / c.input).c_str(), 0644), 0);
        writer = open((dir / c.input).c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        if (c.written) {
          ASSERT_EQ(write(writer, raf.data(), raf.size()), static_cast<ssize_t>(raf.size()));
        }
      } else {
        options.just_before_start = piped_standard_input;
      }
      const std::set<std::string> before = names_in(dir.path());
      const run_result r = run_tesmor_keeping({next}, {mode, c.input, "b.raf"}, options);
      EXPECT_EQ(r.exit_status, 1);
      const std::string next_line =
          std::string(mode) == "-i" ? "b.raf is a FUJIFILM FinePix S3Pro image.\n" : "";
      EXPECT_EQ(r.err, std::string(c.input) + ": Illegal seek\n" + next_line);
      if (std::string(mode) == "-2") {
        std::set<std::string> names = before;
        names.insert("b.pgm");
        EXPECT_EQ(names_in(dir.path()), names);
      }
      if (std::string(mode) == "-c") {
        EXPECT_EQ(r.out, run_tesmor({"-c", "b.raf"}, in_dir(dir)).out) << "b.raf's image alone";
      }
      if (writer >= 0) {
        std::vector<std::uint8_t> left(raf.size() + 1);
        const ssize_t got = read(writer, left.data(), left.size());
        left.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        EXPECT_EQ(left, c.written ? raf : std::vector<std::uint8_t>{});
        close(writer);
      }
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
