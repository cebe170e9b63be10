// What a file system may do with names and sizes, on every platform the program runs on: a
// name beyond ASCII reaches the file it names and no other, a name that differs from the
// input's only in case may be the input itself, a character device that is not a console
// takes an image, and sizes and positions hold beyond 2 and 4 GiB.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../limits/sandbox.hpp"
#include "process.hpp"
#include "raf_builder.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

run_options in_dir(const temp_dir& dir) {
  run_options options;
  options.working_directory = dir.path();
  return options;
}

fs::path camera(const temp_dir& dir, const std::string& name, const char* model) {
  fs::path path = dir / name;
  write_file(path, camera_file(
                       shape_named(model), order::little,
                       [](int row, int col) { return std::uint16_t(row * 7 + col); }, 2)
                       .bytes());
  return path;
}

// A Windows program that took its arguments in the ANSI code page lost these names, or, for
// "ā.raf", opened "a.raf" in its place.
TEST(FileNamesTest, NamesBeyondAsciiOpenTheFileTheyName) {
  temp_dir dir;
  const fs::path plain = camera(dir, "a.raf", "FinePix S5000");
  const std::vector<fs::path> inputs = {plain, camera(dir, "ā.raf", "FinePix S3Pro"),
                                        camera(dir, "Привет.raf", "FinePix S3Pro"),
                                        camera(dir, "日本語.raf", "FinePix S3Pro")};
  run_result r =
      run_tesmor_keeping(inputs, {"-i", "ā.raf", "Привет.raf", "日本語.raf"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err,
            "ā.raf is a FUJIFILM FinePix S3Pro image.\n"
            "Привет.raf is a FUJIFILM FinePix S3Pro image.\n"
            "日本語.raf is a FUJIFILM FinePix S3Pro image.\n");
  r = run_tesmor_keeping(inputs, {"-v", "ā.raf", "日本語.raf"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(
      r.err,
      "Loading FUJIFILM FinePix S3Pro image from ā.raf...\nWriting data to ā.pgm...\n"
      "Loading FUJIFILM FinePix S3Pro image from 日本語.raf...\nWriting data to 日本語.pgm...\n");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.raf", "ā.raf", "ā.pgm", "Привет.raf",
                                                         "日本語.raf", "日本語.pgm"}));
}

// A console shows the names as they are. The Windows program once handed the console the
// bytes of its UTF-8 text, which it showed as one character a byte ("Ð¸Ð²Ðµ...").
TEST(FileNamesTest, NamesBeyondAsciiShowAsTheyAreOnAConsole) {
  temp_dir dir;
  const std::vector<fs::path> inputs = {camera(dir, "ā.raf", "FinePix S3Pro"),
                                        camera(dir, "Привет.raf", "FinePix S3Pro"),
                                        camera(dir, "日本語.raf", "FinePix S3Pro")};
  run_options options = in_dir(dir);
  options.stderr_to_terminal = true;
  const run_result r = run_tesmor_keeping(
      inputs, {"-v", "-i", "ā.raf", "Привет.raf", "日本語.raf", "Ёж.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "ā.raf is a FUJIFILM FinePix S3Pro image.\n"
            "Привет.raf is a FUJIFILM FinePix S3Pro image.\n"
            "日本語.raf is a FUJIFILM FinePix S3Pro image.\n"
            "Ёж.raf: No such file or directory\n");
}

// Where names ignore case, x.pgm is x.PGM: writing it would empty the input.
TEST(FileNamesTest, OutputThatIsTheInputByCaseIsRefused) {
  if (target() != target_system::windows) GTEST_SKIP() << "names keep their case here";
  temp_dir dir;
  const fs::path input = camera(dir, "x.PGM", "FinePix S3Pro");
  const run_result r = run_tesmor_keeping({input}, {"-4", "x.PGM"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "x.PGM: refusing to overwrite the input file.\n");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"x.PGM"}));
}

// The null device is a character device but no console: -c writes to it. (A Windows test of
// "is it a terminal" that asks only for a character device refused it.)
TEST(FileNamesTest, NullDeviceTakesAnImage) {
  temp_dir dir;
  const fs::path input = camera(dir, "a.raf", "FinePix S3Pro");
  run_options options = in_dir(dir);
  options.stdout_to = run_options::stdout_kind::path;
  options.stdout_path = "/dev/null";
  for (const char* writer : {"-2", "-3", "-4"}) {
    SCOPED_TRACE(writer);
    const run_result r = run_tesmor_keeping({input}, {writer, "-c", "a.raf"}, options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
  }
}

// S3Pro files just over 2 GiB and 4 GiB, mostly holes: with 32-bit sizes the first read as
// negative ("unsupported file format.") and the second as 20 MiB (2409 rows, a PSD written).
// Their true heights are far beyond what a PSD document holds.
TEST(FileNamesTest, SizesBeyond2And4GiBAreWhole) {
  for (const std::uintmax_t size : {(2ull << 30) + (8ull << 20), (4ull << 30) + (20ull << 20)}) {
    SCOPED_TRACE(size);
    temp_dir dir;
    write_sparse_s3pro(dir / "big.raf", size);
    const sparse_guard kept(dir / "big.raf");
    run_result r = run_tesmor({"-i", "big.raf"}, in_dir(dir));
    EXPECT_EQ(r.err, "big.raf is a FUJIFILM FinePix S3Pro image.\n");
    r = run_tesmor({"-3", "big.raf"}, in_dir(dir));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "big.raf: image too large for a PSD document.\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"big.raf"}));
  }
}

}  // namespace
}  // namespace tesmor::fixtures
