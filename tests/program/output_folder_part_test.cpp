// An output goes into its input's folder, as the input names it: only the extension of the
// last component is replaced, whatever dots the folders have.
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

TEST(OutputFolderPartTest, OutputIsBesideItsInput) {
  struct Case {
    std::vector<std::string> inputs;  // below the temporary folder
    std::string working;              // the program's working folder below it
    std::vector<std::string> args;
    std::vector<std::string> outputs;  // below the temporary folder
  };
  const Case cases[] = {
      {{"raw.d/photo"}, "", {"raw.d/photo"}, {"raw.d/photo.pgm"}},
      {{"photo"}, "", {"./photo"}, {"photo.pgm"}},
      {{"a/photo"}, "w", {"../a/photo"}, {"a/photo.pgm"}},
      {{"photo"}, "sub.d", {"../photo"}, {"photo.pgm"}},
      {{"john.smith/card/IMG0001", "john.smith/card/IMG0002"},
       "",
       {"-3", "john.smith/card/IMG0001", "john.smith/card/IMG0002"},
       {"john.smith/card/IMG0001.psd", "john.smith/card/IMG0002.psd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    std::vector<fs::path> inputs;
    for (const std::string& name : c.inputs) {
      inputs.push_back(s3pro_file(dir / name, green_a, 2 + static_cast<int>(inputs.size())));
    }
    fs::create_directories(dir / c.working);
    std::set<std::string> expected = names_in(dir.path());
    expected.insert(c.outputs.begin(), c.outputs.end());
    run_options options;
    options.working_directory = dir / c.working;
    const run_result r = run_tesmor_keeping(inputs, c.args, options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(names_in(dir.path()), expected);
    // Each output is its own input's: the inputs differ in their rows.
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      const std::vector<std::uint8_t> out = read_file(dir / c.outputs[i]);
      const std::size_t rows = 2 + i;
      EXPECT_EQ(out.size(), c.args[0] == "-3"
                                ? 40 + std::size_t{2} * 2176 * rows
                                : std::string("P5\n2176 2\n255\n").size() + 2176 * rows);
    }
  }
}

// On Windows a '\' or a drive's ':' ends a folder part too.
TEST(OutputFolderPartTest, WindowsSeparatorsEndTheFolderPart) {
  if (target() != target_system::windows) GTEST_SKIP() << "'\\' is a character of a name here";
  temp_dir dir;
  const fs::path input = s3pro_file(dir / "raw.d/photo");
  run_options options = in_dir(dir);
  const run_result r = run_tesmor_keeping({input}, {"-v", "raw.d\\photo"}, options);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err,
            "Loading FUJIFILM FinePix S3Pro image from raw.d\\photo...\n"
            "Writing data to raw.d\\photo.pgm...\n");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"raw.d/photo", "raw.d/photo.pgm"}));
}

}  // namespace
}  // namespace tesmor::fixtures
