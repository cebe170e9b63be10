// No output replaces a file of the run: under -c an input that is standard output refuses
// every file, and an output that the run wrote for one input is not replaced for another.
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

// As "tesmor -c a.raf b.raf >> b.raf": nothing is appended to the input, whichever file it is.
TEST(RunFilesTest, StandardOutputThatIsAnInputRefusesEveryFile) {
  if (target() == target_system::windows) {
    // Windows itself knows the file of a redirected standard output.
    GTEST_SKIP() << "wine gives no identity for a standard handle inherited from Linux";
  }
  const std::string own = ": refusing to overwrite the input file.\n";
  const std::string other = ": refusing to overwrite the input file ";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"-c", "a.raf", "b.raf"}, "a.raf" + other + "b.raf.\n" + "b.raf" + own},
      {{"-c", "-4", "b.raf", "a.raf"}, "b.raf" + own + "a.raf" + other + "b.raf.\n"},
      {{"-c", "a.raf", "missing.raf", "./b.raf"},
       "a.raf" + other + "./b.raf.\n" + "missing.raf" + other + "./b.raf.\n" + "./b.raf" + own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    const fs::path a = s3pro_file(dir / "a.raf");
    const fs::path b = s3pro_file(dir / "b.raf", green_b);
    run_options options = in_dir(dir);
    options.stdout_to = run_options::stdout_kind::path;
    options.stdout_path = b;
    options.stdout_appends = true;
    const run_result r = run_tesmor_keeping({a, b}, c.args, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.raf", "b.raf"}));
  }
}

// Two inputs of one output name: the first is written, the second refused, naming the first.
TEST(RunFilesTest, OutputWrittenForAnotherInputIsNotReplaced) {
  struct Case {
    std::vector<std::string> inputs;
    std::vector<std::string> args;
    int status;
    std::string err;
    std::set<std::string> made;
  };
  const Case cases[] = {
      {{"a.raf", "a.RAF"},
       {"a.raf", "a.RAF"},
       1,
       "a.RAF: refusing to overwrite a.pgm, written for a.raf.\n",
       {"a.pgm"}},
      {{"a.nef", "a.raf"},
       {"-3", "a.nef", "a.raf"},
       1,
       "a.raf: refusing to overwrite a.psd, written for a.nef.\n",
       {"a.psd"}},
      {{"a.raf", "a.RAF"},
       {"-2", "a.raf", "-4", "a.RAF"},
       1,
       "-4: No such file or directory\na.RAF: refusing to overwrite a.pgm, written for a.raf.\n",
       {"a.pgm"}},
      // The same input again writes its output again.
      {{"a.raf"}, {"a.raf", "./a.raf"}, 0, "", {"a.pgm"}},
      // Folders of their own keep two files of one name apart.
      {{"one/DSCF0001.RAF", "two/DSCF0001.RAF"},
       {"one/DSCF0001.RAF", "two/DSCF0001.RAF"},
       0,
       "",
       {"one/DSCF0001.pgm", "two/DSCF0001.pgm"}},
      // Under -c nothing is written by name.
      {{"a.raf", "a.RAF"}, {"-c", "a.raf", "a.RAF"}, 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    std::vector<fs::path> inputs;
    for (const std::string& name : c.inputs) {
      inputs.push_back(s3pro_file(dir / name, inputs.empty() ? green_a : green_b));
    }
    std::set<std::string> expected = names_in(dir.path());
    expected.insert(c.made.begin(), c.made.end());
    run_options options = in_dir(dir);
    options.stdout_to = run_options::stdout_kind::path;
    options.stdout_path = "/dev/null";
    const run_result r = run_tesmor_keeping(inputs, c.args, options);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(names_in(dir.path()), expected);
    // The output holds the image of the first input.
    if (c.made.size() == 1) {
      const temp_dir alone;
      s3pro_file(alone / "x.raf");
      run_options in_alone = in_dir(alone);
      const std::string option = c.args[0] == "-3" ? "-3" : "-2";
      ASSERT_EQ(run_tesmor({option, "x.raf"}, in_alone).exit_status, 0);
      const std::string ext = option == "-3" ? "x.psd" : "x.pgm";
      EXPECT_EQ(read_file(dir / *c.made.begin()), read_file(alone / ext));
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
