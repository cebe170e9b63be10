// Inputs that are not plain files say what they are and never hold the run up: a folder is a
// folder, and a FIFO without a writer is read as the empty file it then is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "process.hpp"
#include "raf_builder.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

TEST(SpecialInputsTest, FolderIsADirectory) {
  temp_dir dir;
  fs::create_directory(dir / "card.raf");
  run_options options = in_dir(dir);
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
  run_options options = in_dir(dir);
  const run_result r = run_tesmor({"-i", "pipe.raf", "b.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "pipe.raf: unsupported file format.\nb.raf is a FUJIFILM FinePix S5000 image.\n");
}

}  // namespace
}  // namespace tesmor::fixtures
