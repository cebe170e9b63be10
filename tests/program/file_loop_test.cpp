// The loop over the input files: outputs that replace a file or would replace an input,
// statuses, messages and standard output; output names are in output_folder_part_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"
#include "small_s3pro.hpp"
#include "writer_rows.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

constexpr int rows = 4;  // of the small S3Pro files below; 2176 columns

fs::path s3pro_file(const fs::path& path, std::uint16_t (*green)(int, int) = green_a) {
  return fixtures::s3pro_file(path, green, rows);
}

// The 16-bit PGM of one of those files at brightness 1.
std::string pgm16_of(std::uint16_t (*green)(int, int)) {
  byte_layout bytes(order::big);
  bytes.text("P5\n2176 " + std::to_string(rows) + "\n65535\n");
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2176; ++c) bytes.u16(green(r, c));
  }
  return bytes.str();
}

TEST(FileLoopTest, ExistingOutputIsReplacedWhole) {
  temp_dir dir;
  const fs::path input = s3pro_file(dir / "a.raf");
  write_file(dir / "a.pgm", std::vector<std::uint8_t>(1 << 20, 'x'));
  const run_result r = run_tesmor_keeping({input}, {"-4", "a.raf"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(text_of(dir / "a.pgm"), pgm16_of(green_a));
}

// An output that would be the input itself is refused before anything is opened for
// writing; the file fails and the next one is still converted.
TEST(FileLoopTest, OutputThatIsTheInputIsRefused) {
  struct Case {
    const char* name;
    std::string option;
    std::string input;
    std::function<void(const temp_dir&)> link;  // makes the output name reach the input
  };
  const Case cases[] = {
      {"x.pgm with -2", "-2", "x.pgm", nullptr},
      {"x.pgm with -4", "-4", "x.pgm", nullptr},
      {"x.psd with -3", "-3", "x.psd", nullptr},
      {"output is a hard link to the input", "-2", "a.raf",
       [](const temp_dir& d) { fs::create_hard_link(d / "a.raf", d / "a.pgm"); }},
      {"output is a symbolic link to the input", "-4", "a.raf",
       [](const temp_dir& d) { fs::create_symlink("a.raf", d / "a.pgm"); }},
      {"output is a symbolic link to the input under its full path", "-3", "sub/a.raf",
       [](const temp_dir& d) { fs::create_symlink(d / "sub/a.raf", d / "sub/a.psd"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const fs::path input = s3pro_file(dir / c.input);
    const fs::path next = s3pro_file(dir / "next.raf", green_b);
    if (c.link) c.link(dir);
    const std::set<std::string> before = names_in(dir.path());
    const std::string refusal = c.input + ": refusing to overwrite the input file.\n";

    run_result r = run_tesmor_keeping({input, next}, {c.option, c.input, "next.raf"}, in_dir(dir));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, refusal);
    std::set<std::string> expected = before;
    expected.insert(output_of("next", chosen_by(c.option)));
    EXPECT_EQ(names_in(dir.path()), expected);

    r = run_tesmor_keeping({input}, {c.option, c.input}, in_dir(dir));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, refusal);
  }
}

// Where names ignore case, x.pgm is x.PGM: writing it would empty the input.
TEST(FileLoopTest, OutputThatIsTheInputByCaseIsRefused) {
  if (target() != target_system::windows) GTEST_SKIP() << "names keep their case here";
  temp_dir dir;
  const fs::path input = s3pro_file(dir / "x.PGM");
  const run_result r = run_tesmor_keeping({input}, {"-4", "x.PGM"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "x.PGM: refusing to overwrite the input file.\n");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"x.PGM"}));
}

// No output replaces a file that the run names as an input, whether its turn came already or
// is still to come, by that file's own name or through a link; the file whose output it would
// be is refused, naming that input. A name that leads to no file holds nothing to lose.
TEST(FileLoopTest, OutputThatIsAnotherInputOfTheRunIsRefused) {
  const std::string own = ": refusing to overwrite the input file.\n";
  const std::string other = ": refusing to overwrite the input file ";
  struct Case {
    const char* name;
    std::vector<std::string> inputs;  // S3Pro files made before the run
    std::function<void(const temp_dir&)> link;
    std::vector<std::string> args;
    int status;
    std::string err;
    std::set<std::string> made;  // the files that the run adds
  };
  const Case cases[] = {
      {"the input's turn came already",
       {"k.pgm", "k.raf"},
       nullptr,
       {"k.pgm", "k.raf"},
       1,
       "k.pgm" + own + "k.raf" + other + "k.pgm.\n",
       {}},
      {"the input's turn is still to come",
       {"k.raf", "k.pgm"},
       nullptr,
       {"-4", "k.raf", "k.pgm"},
       1,
       "k.raf" + other + "k.pgm.\n" + "k.pgm" + own,
       {}},
      {"a PSD name",
       {"k.raf", "k.psd"},
       nullptr,
       {"-3", "k.raf", "k.psd"},
       1,
       "k.raf" + other + "k.psd.\n" + "k.psd" + own,
       {}},
      {"the output name is a hard link to another input",
       {"a.raf", "b.raf"},
       [](const temp_dir& d) { fs::create_hard_link(d / "b.raf", d / "a.pgm"); },
       {"a.raf", "b.raf"},
       1,
       "a.raf" + other + "a.pgm.\n",
       {"b.pgm"}},
      {"the output name is a symbolic link to another input",
       {"sub/a.raf", "b.raf"},
       [](const temp_dir& d) { fs::create_symlink("../b.raf", d / "sub/a.pgm"); },
       {"-4", "b.raf", "sub/a.raf"},
       1,
       "sub/a.raf" + other + "sub/a.pgm.\n",
       {"b.pgm"}},
      {"an input name that leads to no file",
       {"a.raf"},
       nullptr,
       {"-4", "a.raf", "a.pgm"},
       1,
       "a.pgm: unsupported file format.\n",
       {"a.pgm"}},
      {"-c opens nothing by name",
       {"k.raf", "k.pgm"},
       nullptr,
       {"-c", "k.raf", "k.pgm"},
       0,
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    std::vector<fs::path> inputs;
    for (const std::string& name : c.inputs) inputs.push_back(s3pro_file(dir / name));
    if (c.link) c.link(dir);
    std::set<std::string> expected = names_in(dir.path());
    expected.insert(c.made.begin(), c.made.end());

    const run_result r = run_tesmor_keeping(inputs, c.args, in_dir(dir));
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(names_in(dir.path()), expected);
  }
}

// Without a file of its own to write, an input of that name is no danger.
TEST(FileLoopTest, InputNamedLikeItsOutputConvertsToStandardOutput) {
  temp_dir dir;
  const fs::path input = s3pro_file(dir / "x.pgm");
  const run_result r = run_tesmor_keeping({input}, {"-4", "-c", "x.pgm"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, pgm16_of(green_a));
}

TEST(FileLoopTest, IdentifyOnlyReportsAndWritesNothing) {
  temp_dir dir;
  const fs::path a = s3pro_file(dir / "a.raf");
  const fs::path b = s3pro_file(dir / "b.pgm", green_b);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-i", "a.raf", "b.pgm"},
        std::vector<std::string>{"-v", "-b", "3", "-3", "-i", "-4", "a.raf", "b.pgm"},
        std::vector<std::string>{"-i", "-c", "a.raf", "b.pgm"}}) {
    const run_result r = run_tesmor_keeping({a, b}, args, in_dir(dir));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "a.raf is a FUJIFILM FinePix S3Pro image.\n"
              "b.pgm is a FUJIFILM FinePix S3Pro image.\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.raf", "b.pgm"}));
  }
}

// Under -c every image follows the one before with nothing between them, a failed file
// adds nothing, and the verbose writing message names standard output.
TEST(FileLoopTest, StandardOutputCarriesEveryImageBackToBack) {
  temp_dir dir;
  const fs::path a = s3pro_file(dir / "a.raf");
  const fs::path b = s3pro_file(dir / "b.raf", green_b);
  const std::string both = pgm16_of(green_a) + pgm16_of(green_b);

  run_result r =
      run_tesmor_keeping({a, b}, {"-4", "-c", "a.raf", "missing.raf", "b.raf"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "missing.raf: No such file or directory\n");
  EXPECT_TRUE(r.out == both) << "standard output holds " << r.out.size() << " bytes";

  r = run_tesmor_keeping({a, b}, {"-c", "-v", "-4", "a.raf", "b.raf"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err,
            "Loading FUJIFILM FinePix S3Pro image from a.raf...\n"
            "Writing data to standard output...\n"
            "Loading FUJIFILM FinePix S3Pro image from b.raf...\n"
            "Writing data to standard output...\n");
  EXPECT_TRUE(r.out == both);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.raf", "b.raf"}));

  // Standard output on a file, as a shell redirection makes it.
  run_options to_file = in_dir(dir);
  to_file.stdout_to = run_options::stdout_kind::path;
  to_file.stdout_path = dir / "both.out";
  r = run_tesmor_keeping({a, b}, {"-4", "-c", "a.raf", "b.raf"}, to_file);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(text_of(dir / "both.out") == both);
}

// A standard descriptor that the program was started without (2>&-, >&-, <&-) is taken by
// none of the files it opens: the image is exact, with no message inside it, and a write
// meant for a closed descriptor fails as it would on that descriptor.
TEST(FileLoopTest, ClosedStandardDescriptorsTakeNoFile) {
  if (const auto why = missing(facility::closed_descriptors)) GTEST_SKIP() << *why;
  const std::string loading = "Loading FUJIFILM FinePix S3Pro image from a.raf...\n";
  const std::string bad = "standard output: Bad file descriptor\n";
  struct Case {
    const char* name;
    std::vector<int> closed;
    std::vector<std::string> args;
    int status;
    std::string err;  // when standard error is open
    bool converts;    // a.pgm holds a.raf's image
  };
  const Case cases[] = {
      {"2>&-", {2}, {"-v", "-4", "a.raf"}, 0, "", true},
      {"<&- >&-", {0, 1}, {"-v", "-4", "a.raf"}, 0, loading + "Writing data to a.pgm...\n", true},
      {"<&- >&- 2>&-", {0, 1, 2}, {"-v", "-4", "a.raf"}, 0, "", true},
      // Under -c the images fail, as they do on a closed standard output.
      {"-c >&-", {1}, {"-c", "-4", "a.raf", "b.raf"}, 1, bad + bad, false},
      {"-c <&- >&-", {0, 1}, {"-c", "-4", "a.raf"}, 1, bad, false},
      // Under -i the identification is all there is, and it is lost.
      {"-i 2>&-", {2}, {"-i", "a.raf"}, 1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const fs::path a = s3pro_file(dir / "a.raf");
    const fs::path b = s3pro_file(dir / "b.raf", green_b);
    run_options options = in_dir(dir);
    options.closed_descriptors = c.closed;
    const run_result r = run_tesmor_keeping({a, b}, c.args, options);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    std::set<std::string> expected{"a.raf", "b.raf"};
    if (c.converts) expected.insert("a.pgm");
    EXPECT_EQ(names_in(dir.path()), expected);
    if (c.converts) {
      EXPECT_TRUE(text_of(dir / "a.pgm") == pgm16_of(green_a)) << "a.pgm is not a.raf's image";
    }
  }
}

TEST(FileLoopTest, VerboseMessagesNameTheCameraInputAndOutput) {
  temp_dir dir;
  const fs::path a = s3pro_file(dir / "raw.d/a");
  const run_result r = run_tesmor_keeping({a}, {"-v", "-3", "raw.d/a"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err,
            "Loading FUJIFILM FinePix S3Pro image from raw.d/a...\n"
            "Writing data to raw.d/a.psd...\n");
}

}  // namespace
}  // namespace tesmor::fixtures
