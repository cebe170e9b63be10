// A file that another program holds open on Windows (a viewer showing the earlier image, or
// the raw file): the run says that it is in use, in Windows' own words, so that the user
// closes it there instead of looking at the permissions; the earlier image stays, nothing is
// left behind, and the run goes on with the next file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"
#include "small_s3pro.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

constexpr const char* holder = "tesmor_hold_file.exe";
constexpr const char* in_use =
    ": The process cannot access the file because it is being used by another process.\n";

TEST(FileInUseTest, FileHeldByAnotherProgramIsInUse) {
  if (target() != target_system::windows) {
    GTEST_SKIP() << "no other program can keep this one from a file here";
  }
  ASSERT_TRUE(helper_program_built(holder))
      << holder << " is not beside the program: cmake --build --preset windows-x86_64 builds it";
  const std::vector<std::uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  struct Case {
    const char* held;  // the file that the other program has open
    int share;         // what it shares: 0 nothing, 1 reading, 7 reading, writing, deletion
    int status;
    std::string err;
    std::set<std::string> files;  // after the run, beside a.raf and b.raf
  };
  const Case cases[] = {
      // The raw file: a program that shares its reading lets it be converted.
      {"a.raf", 0, 1, std::string("a.raf") + in_use, {"b.pgm"}},
      {"a.raf", 1, 0, "", {"a.pgm", "b.pgm"}},
      {"a.raf", 7, 0, "", {"a.pgm", "b.pgm"}},
      // The earlier image: a file open elsewhere is not replaced, even when its deletion is
      // shared.
      {"a.pgm", 0, 1, std::string("a.pgm") + in_use, {"a.pgm", "b.pgm"}},
      {"a.pgm", 1, 1, std::string("a.pgm") + in_use, {"a.pgm", "b.pgm"}},
      {"a.pgm", 7, 1, std::string("a.pgm") + in_use, {"a.pgm", "b.pgm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.held) + " held with share mode " + std::to_string(c.share));
    temp_dir dir;
    const fs::path a = s3pro_file(dir / "a.raf");
    const fs::path b = s3pro_file(dir / "b.raf", green_b);
    const bool output_held = std::string(c.held) == "a.pgm";
    if (output_held) write_file(dir / "a.pgm", earlier);
    run_result r;
    {
      helper_program hold(holder, {c.held, std::to_string(c.share)}, dir.path());
      ASSERT_EQ(hold.first_line(), "held");
      r = run_tesmor_keeping({a, b}, {"a.raf", "b.raf"}, in_dir(dir));
    }
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
    std::set<std::string> files = c.files;
    files.insert({"a.raf", "b.raf"});
    EXPECT_EQ(names_in(dir.path()), files);
    if (output_held) {
      EXPECT_EQ(read_file(dir / "a.pgm"), earlier);
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
