// The exit status tells whether any file of the run failed, wherever it stands in the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"
#include "small_s3pro.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

// One directory serves the whole table: a file that converts, a text file and a raw file whose
// camera is refused. Each row names some of them in a given order, and status, messages and output
// are checked together.
TEST(ExitStatusTest, AnyFailedFileFailsTheRun) {
  temp_dir dir;
  const fs::path good = s3pro_file(dir / "good.raf");
  write_file(dir / "notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
  write_file(dir / "s9000.raf", raf_file::with_camera("FUJIFILM", "FinePix S9000").bytes());
  // No file of this name is created in the directory, so opening it must fail.
  const std::string missing = "missing.raf: No such file or directory\n";
  const std::string not_raf = "notes.txt: unsupported file format.\n";
  const std::string unsupported = "s9000.raf: FUJIFILM FinePix S9000 is not supported.\n";
  const std::string identified = "good.raf is a FUJIFILM FinePix S3Pro image.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"good.raf"}, 0, ""},
      {{"good.raf", "good.raf"}, 0, ""},  // the same output for the same input again
      {{"good.raf", "missing.raf"}, 1, missing},
      {{"missing.raf", "good.raf"}, 1, missing},
      {{"good.raf", "notes.txt"}, 1, not_raf},
      {{"notes.txt", "good.raf"}, 1, not_raf},
      {{"s9000.raf", "good.raf"}, 1, unsupported},
      {{"good.raf", "missing.raf", "good.raf"}, 1, missing},
      {{"-i", "good.raf", "good.raf"}, 0, identified + identified},
      {{"-i", "s9000.raf", "good.raf"}, 1, unsupported + identified},
      {{"-i", "good.raf", "notes.txt"}, 1, identified + not_raf},
  };
  run_options options = in_dir(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    // An image left by an earlier row would satisfy the check below even if this run wrote none.
    // Removing a file that does not exist is no error, so the first row passes here too.
    fs::remove(dir / "good.pgm");
    const run_result r =
        run_tesmor_keeping({good, dir / "notes.txt", dir / "s9000.raf"}, c.args, options);
    EXPECT_EQ(r.exit_status, c.status);
    // The messages must come in argument order: "-i s9000.raf good.raf" expects the refusal, then
    // the identification.
    EXPECT_EQ(r.err, c.err);
    // Each row without -i names good.raf, so its image must exist even when the status is 1, as
    // for "missing.raf good.raf". A new row must keep -i first.
    EXPECT_EQ(fs::exists(dir / "good.pgm"), c.args[0] != "-i");
  }
}

}  // namespace
}  // namespace tesmor::fixtures
