// Every input kept in this folder once broke the converter, or would break one that follows
// its file's chain or header naively; the .txt file of the same name says how in its first
// line, and its line "-i: ..." gives what identifying it as x.raf prints. Each must end
// cleanly with every writer: a status of 0 or 1, whole message lines about that file only,
// the input unchanged and at most its one output beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "process.hpp"
#include "raf_builder.hpp"
#include "writer_rows.hpp"

namespace tesmor::fixtures {
namespace {

std::vector<std::filesystem::path> kept_inputs() {
  std::vector<std::filesystem::path> inputs;
  for (const auto& item :
       std::filesystem::directory_iterator(TESMOR_SOURCE_DIR "/tests/regressions")) {
    if (item.path().extension() == ".raf") inputs.push_back(item.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

TEST(RegressionTest, EveryKeptInputEndsCleanly) {
  const auto inputs = kept_inputs();
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    auto note = input;
    note.replace_extension(".txt");
    std::ifstream note_text(note);
    std::string what, identified;
    std::getline(note_text, what);
    std::getline(note_text, identified);
    EXPECT_FALSE(what.empty()) << "every kept input says what it broke";
    ASSERT_EQ(identified.rfind("-i: ", 0), 0u) << identified;
    {
      temp_dir dir;
      std::filesystem::copy_file(input, dir / "x.raf");
      run_options options = in_dir(dir);
      const run_result r = run_tesmor_keeping({dir / "x.raf"}, {"-i", "x.raf"}, options);
      EXPECT_EQ(r.err, identified.substr(4) + "\n");
    }
    for (const writer_option& row : writer_options) {
      SCOPED_TRACE(writer_name(row));
      temp_dir dir;
      std::filesystem::copy_file(input, dir / "x.raf");
      run_options options = in_dir(dir);
      const run_result r =
          run_tesmor_keeping({dir / "x.raf"}, with_writer(row, {"x.raf"}), options);
      EXPECT_TRUE(r.exit_status == 0 || r.exit_status == 1) << "status " << r.exit_status;
      EXPECT_TRUE(r.err.empty() || r.err.back() == '\n') << r.err;
      std::istringstream lines(r.err);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("x.raf: ", 0), 0u) << line;
      }
      const std::string output = output_of("x", row);
      for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = item.path().filename().string();
        EXPECT_TRUE(name == "x.raf" || name == output) << name;
      }
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
