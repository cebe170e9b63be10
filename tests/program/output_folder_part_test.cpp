// An output is named after its input up to the last '.' of its last component and goes into
// the input's folder, as the input names it, whatever dots the folders have.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "image_headers.hpp"
#include "process.hpp"
#include "small_s3pro.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

// The size of an image of rows rows of 2176 samples that the option's writer writes.
std::size_t output_size(const std::string& option, std::size_t rows) {
  const std::size_t samples = std::size_t{2176} * rows;
  const auto height = static_cast<std::uint32_t>(rows);
  if (option == "-3") return psd_header(height, 2176).size() + 2 * samples;
  if (option == "-4") return pgm_header(2176, static_cast<int>(rows), 65535).size() + 2 * samples;
  if (option == "-T") return tiff_header(2176, height, 8, "", "", "").size() + samples;
  return pgm_header(2176, static_cast<int>(rows), 255).size() + samples;
}

TEST(OutputFolderPartTest, OutputIsBesideItsInputNamedUpToItsLastDot) {
  struct Case {
    std::vector<std::string> inputs;   // below the temporary folder, of 4, 5, ... rows
    std::string working;               // the program's working folder below it
    std::vector<std::string> args;     // the writer's option first, when one is given
    std::vector<std::string> outputs;  // below the temporary folder, one for each input
    std::string head;                  // how every output begins
  };
  const std::string tiff = std::string("MM\0\x2A", 4);
  const Case cases[] = {
      // The last '.' of the last component starts the part that the extension replaces.
      {{"shot1.RAF"}, "", {"-2", "shot1.RAF"}, {"shot1.pgm"}, "P5\n2176 4\n255\n"},
      {{"shot1.RAF"}, "", {"-3", "shot1.RAF"}, {"shot1.psd"}, "8BPS"},
      {{"shot1.RAF"}, "", {"-4", "shot1.RAF"}, {"shot1.pgm"}, "P5\n2176 4\n65535\n"},
      {{"shot1.RAF"}, "", {"-T", "shot1.RAF"}, {"shot1.tif"}, tiff},
      {{"a.b.raf"}, "", {"-2", "a.b.raf"}, {"a.b.pgm"}, "P5\n"},
      {{"photo"}, "", {"-2", "photo"}, {"photo.pgm"}, "P5\n"},
      {{".raf"}, "", {"-2", ".raf"}, {".pgm"}, "P5\n"},
      // The output goes into its input's folder, as the input names it, whatever dots the
      // folders have.
      {{"raw.d/photo"}, "", {"-2", "raw.d/photo"}, {"raw.d/photo.pgm"}, "P5\n"},
      {{"raw.d/photo"}, "", {"-3", "raw.d/photo"}, {"raw.d/photo.psd"}, "8BPS"},
      {{"dir/pic.raf"}, "", {"-4", "dir/pic.raf"}, {"dir/pic.pgm"}, "P5\n"},
      {{"raw.d/photo"}, "", {"raw.d/photo"}, {"raw.d/photo.pgm"}, "P5\n"},
      {{"photo"}, "", {"./photo"}, {"photo.pgm"}, "P5\n"},
      {{"a/photo"}, "w", {"../a/photo"}, {"a/photo.pgm"}, "P5\n"},
      {{"photo"}, "sub.d", {"../photo"}, {"photo.pgm"}, "P5\n"},
      {{"john.smith/card/IMG0001", "john.smith/card/IMG0002"},
       "",
       {"-3", "john.smith/card/IMG0001", "john.smith/card/IMG0002"},
       {"john.smith/card/IMG0001.psd", "john.smith/card/IMG0002.psd"},
       "8BPS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    std::vector<fs::path> inputs;
    for (const std::string& name : c.inputs) {
      inputs.push_back(s3pro_file(dir / name, green_a, 4 + static_cast<int>(inputs.size())));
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
    const std::string option = c.args[0].starts_with("-") ? c.args[0] : "-2";
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      SCOPED_TRACE(c.outputs[i]);
      const std::string out = text_of(dir / c.outputs[i]);
      EXPECT_EQ(out.substr(0, c.head.size()), c.head);
      EXPECT_EQ(out.size(), output_size(option, 4 + i));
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
