// The names that the command line hands the program (src/front/file_names.hpp), on every
// platform it runs on: a name beyond ASCII reaches the file it names and no other and shows
// as it is, and a wildcard stands for the names it matches where the program expands it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "process.hpp"
#include "raf_builder.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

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

// cmd and PowerShell hand a wildcard to the program as it was typed, and a Windows program
// expands it itself; it once took "*.RAF" for a name ("*.RAF: Invalid argument"). A POSIX
// shell expands it before the program starts, so there the same argument is a name.
TEST(FileNamesTest, WildcardsStandForTheNamesTheyMatchOnWindows) {
  temp_dir dir;
  fs::create_directory(dir / "shots");
  std::vector<fs::path> inputs;
  for (const char* name : {"DSCF0001.RAF", "DSCF0002.RAF", "DSCF0010.RAF", "z.raf", "shots/B.raf",
                           "shots/a.raf", "shots/C.RAF", "shots/x10.raf", "shots/x9.raf"}) {
    inputs.push_back(camera(dir, name, "FinePix S3Pro"));
  }
  write_file(dir / "notes.txt", {'h', 'i', '\n'});
  const auto lines = [](std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names)
      text += std::string(name) + " is a FUJIFILM FinePix S3Pro image.\n";
    return text;
  };
  const std::string no_file = ": No such file or directory\n";
  struct Case {
    std::vector<std::string> args;
    std::string windows_err;
    int windows_status;
    std::string linux_err;
  } cases[] = {
      // Case is ignored; the matches come in Explorer's order, which ignores case too and
      // compares a run of digits as a number (it once was the order of the code units:
      // B.raf C.RAF a.raf x10.raf x9.raf).
      {{"*.RAF"},
       lines({"DSCF0001.RAF", "DSCF0002.RAF", "DSCF0010.RAF", "z.raf"}),
       0,
       "*.RAF" + no_file},
      {{"DSCF000?.RAF"}, lines({"DSCF0001.RAF", "DSCF0002.RAF"}), 0, "DSCF000?.RAF" + no_file},
      // The folder part stays as given, either separator; a folder's "." and ".." are no
      // matches.
      {{"shots\\*.raf"},
       lines({"shots\\a.raf", "shots\\B.raf", "shots\\C.RAF", "shots\\x9.raf", "shots\\x10.raf"}),
       0,
       "shots\\*.raf" + no_file},
      {{"shots/*"},
       lines({"shots/a.raf", "shots/B.raf", "shots/C.RAF", "shots/x9.raf", "shots/x10.raf"}),
       0,
       "shots/*" + no_file},
      // Arguments keep their order; a pattern that matches nothing stays a name, and fails.
      {{"z.raf", "*.xyz", "DSCF001?.RAF"},
       lines({"z.raf"}) + "*.xyz" + no_file + lines({"DSCF0010.RAF"}),
       1,
       lines({"z.raf"}) + "*.xyz" + no_file + "DSCF001?.RAF" + no_file},
  };
  const bool windows = target() == target_system::windows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"-i"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const run_result r = run_tesmor_keeping(inputs, args, in_dir(dir));
    EXPECT_EQ(r.err, windows ? c.windows_err : c.linux_err);
    EXPECT_EQ(r.exit_status, windows ? c.windows_status : 1);
  }
}

// cmd's rules take a '\' before a closing quote for a quote inside the argument: -o "My Pics\"
// a.raf hands -o the folder My Pics" a.raf and no file at all, which once said "No files to
// process.". No Windows name holds a '"', so there the program says what happened; elsewhere
// '"' is a character of names like any other.
TEST(FileNamesTest, QuoteLeftInAnArgumentIsRefusedOnWindows) {
  temp_dir dir;
  const fs::path input = camera(dir, "a.raf", "FinePix S3Pro");
  fs::create_directory(dir / "My Pics");
  const std::string advice = "; leave out the '\\' before the closing quote\n";
  struct Case {
    std::vector<std::string> args;
    std::string windows_err;
    int windows_status;
    std::string linux_err;
    int linux_status;
    std::set<std::string> made;  // on both
  } cases[] = {
      {{"-T", "-o", "My Pics\" a.raf"},
       "My Pics\" a.raf: a folder name cannot hold '\"'" + advice,
       1,
       "No files to process.\n",
       1,
       {}},
      // Whatever the run was to do: the quote took in the arguments after it.
      {{"-i", "-o", "My Pics\"", "a.raf"},
       "My Pics\": a folder name cannot hold '\"'" + advice,
       1,
       "a.raf is a FUJIFILM FinePix S3Pro image.\n",
       0,
       {}},
      // A file name is one failed file, and the run goes on.
      {{"Card\" b.raf", "a.raf"},
       "Card\" b.raf: a file name cannot hold '\"'" + advice,
       1,
       "Card\" b.raf: No such file or directory\n",
       1,
       {"a.pgm"}},
  };
  const bool windows = target() == target_system::windows;
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    const run_result r = run_tesmor_keeping({input}, c.args, in_dir(dir));
    EXPECT_EQ(r.err, windows ? c.windows_err : c.linux_err);
    EXPECT_EQ(r.exit_status, windows ? c.windows_status : c.linux_status);
    std::set<std::string> files = c.made;
    files.insert("a.raf");
    EXPECT_EQ(names_in(dir.path()), files);
    fs::remove(dir / "a.pgm");
  }
}

}  // namespace
}  // namespace tesmor::fixtures
