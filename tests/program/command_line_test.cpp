// The command line as a user meets it: usage, help and version, refusals and the terminal
// test.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "process.hpp"
#include "small_s3pro.hpp"
#include "writer_rows.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

std::string usage_text(const std::string& program) {
  return "\n"
         "Tesmor channel output\n"
         "by the Tesmor developers\n"
         "\n"
         "Usage:  " +
         program +
         " [options] file1 file2 ...\n"
         "\n"
         "Valid options:\n"
         "-i        Identify files but don't decode them\n"
         "-c        Write to standard output\n"
         "-v        Print verbose messages while decoding\n"
         "-b <num>  Set brightness (1.0 by default)\n"
         "-2        Write  8-bit PGM (default)\n"
         "-3        Write 16-bit PSD (Adobe Photoshop)\n"
         "-4        Write 16-bit PGM\n"
         "\n";
}

// The usage text as this binary prints it when started without arguments, whose every byte
// NoArgumentsPrintUsageNamingTheProgram pins. Its argument 0 is not always the test's to
// choose (a launcher or a wrapper gives it), so other tests take it from such a run.
std::string own_usage_text() { return run_tesmor({}).err; }

// What --help prints: the usage text with every option, before its closing empty line.
std::string own_help_text() {
  const std::string usage = own_usage_text();
  return usage.substr(0, usage.size() - 1) +
         "-T        Write TIFF instead of PGM\n"
         "-o <dir>  Write the images into <dir>\n"
         "-j <num>  Convert <num> files at a time (0: one per core)\n"
         "--help    Print this text\n"
         "--version Print the version\n"
         "--        End the options\n"
         "\n";
}

TEST(CommandLineTest, NoArgumentsPrintUsageNamingTheProgram) {
  if (const auto why = missing(facility::program_name)) GTEST_SKIP() << *why;
  struct Case {
    const char* name;
    run_options options;
    std::string program;
  };
  run_options named;
  named.argv0 = "my-converter";
  run_options empty_name;
  empty_name.empty_argv0 = true;
  // Linux now hands such a process an empty argument 0; older kernels, none at all.
  run_options no_list;
  no_list.empty_argv = true;
  const Case cases[] = {
      {"started by path", {}, tesmor_binary().string()},
      {"started by another name", named, "my-converter"},
      {"empty program name", empty_name, "tesmor"},
      {"empty argument list", no_list, "tesmor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const run_result r = run_tesmor({}, c.options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, usage_text(c.program));
    EXPECT_EQ(r.out, "");
  }
}

// Every refusal of the command line comes before any file is opened: the good file
// given on the same line gets no output, and a missing one no error report. The message is
// the whole of standard error, so a stray byte in it shows.
TEST(CommandLineTest, RefusedCommandLinePrintsOneMessageAndOpensNoFile) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string numeric = "\"-b\" requires a numeric argument.\n";
  const std::string dash = "Unknown option \"-\".\n";
  const std::string double_dash = "Unknown option \"--\".\n";
  const std::string no_files = "No files to process.\n";
  const Case cases[] = {
      // -b takes the next argument, which must begin with a digit.
      {{"-b"}, numeric},
      {{"-v", "-b"}, numeric},
      {{"-b", ".5", "a.raf"}, numeric},
      {{"-b", "-1", "a.raf"}, numeric},
      {{"-b", "a.raf"}, numeric},
      {{"-b", "a.raf", "missing.raf"}, numeric},
      {{"-b", ""}, numeric},
      {{"-b5", "a.raf"}, numeric},
      // So does -j.
      {{"-j"}, "\"-j\" requires a numeric argument.\n"},
      {{"-j", "a.raf"}, "\"-j\" requires a numeric argument.\n"},
      {{"-v", "-j", "-3", "a.raf"}, "\"-j\" requires a numeric argument.\n"},
      {{"-j2", "a.raf"}, "\"-j\" requires a numeric argument.\n"},
      // Options are single letters, in their own case.
      {{"-V", "a.raf"}, "Unknown option \"-V\".\n"},
      {{"-I", "a.raf"}, "Unknown option \"-I\".\n"},
      {{"-B", "2", "a.raf"}, "Unknown option \"-B\".\n"},
      {{"-t", "a.raf"}, "Unknown option \"-t\".\n"},
      {{"-v", "-5", "-i", "a.raf"}, "Unknown option \"-5\".\n"},
      {{"-v", "-3", "-x", "a.raf", "missing.raf"}, "Unknown option \"-x\".\n"},
      {{"-x.raf"}, "Unknown option \"-x\".\n"},
      // A word beginning with "--" that is none of the long forms is refused by its letter.
      {{"--verbose", "a.raf"}, double_dash},
      {{"--vers", "a.raf"}, double_dash},
      {{"---", "a.raf"}, double_dash},
      // A lone dash is refused whatever follows it.
      {{"-"}, dash},
      {{"-", "a.raf"}, dash},
      {{"-", "5", "a.raf"}, dash},
      {{"-v", "-", "-b"}, dash},
      // Options alone, or a number taken as -b's argument, leave no file to convert.
      {{"-v"}, no_files},
      {{"-b", "12.raf"}, no_files},
      {{"-j", "3.raf"}, no_files},
      {{"-c", "-i", "-4"}, no_files},
      {{"-i", "-2", "-3", "-4"}, no_files},
      {{"-T", "-4"}, no_files},
      // "--" ends the options and is no file name itself.
      {{"--"}, no_files},
      {{"-v", "--"}, no_files},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    const fs::path input = s3pro_file(dir / "a.raf");
    run_options options = in_dir(dir);
    const run_result r = run_tesmor_keeping({input}, c.args, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a.raf"});
  }
}

// With -c the terminal test is made once before the first file, also under -i; without
// files the run stops earlier and never makes it; without -c a terminal is no concern.
TEST(CommandLineTest, StandardOutputOnTerminalIsRefusedOnlyForImageOutput) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::set<std::string> files;
  };
  const std::string refusal = "Will not write an image to the terminal!\n";
  const Case cases[] = {
      {{"-c", "a.raf"}, 1, refusal, {"a.raf"}},
      {{"-c", "-i", "a.raf"}, 1, refusal, {"a.raf"}},
      {{"-c", "--help"}, 0, "", {"a.raf"}},
      {{"-i", "-c", "missing.raf", "a.raf"}, 1, refusal, {"a.raf"}},
      {{"-c"}, 1, "No files to process.\n", {"a.raf"}},
      {{"-i", "a.raf"}, 0, "a.raf is a FUJIFILM FinePix S3Pro image.\n", {"a.raf"}},
      {{"a.raf"}, 0, "", {"a.raf", "a.pgm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    const fs::path input = s3pro_file(dir / "a.raf");
    run_options options = in_dir(dir);
    options.stdout_to = run_options::stdout_kind::terminal;
    const run_result r = run_tesmor_keeping({input}, c.args, options);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(names_in(dir.path()), c.files);
  }
}

// The null device is a character device but no console: -c writes to it. (A Windows test of
// "is it a terminal" that asks only for a character device refused it.)
TEST(CommandLineTest, NullDeviceTakesAnImage) {
  temp_dir dir;
  const fs::path input = s3pro_file(dir / "a.raf");
  run_options options = in_dir(dir);
  options.stdout_to = run_options::stdout_kind::path;
  options.stdout_path = "/dev/null";
  for (const writer_option& row : writer_options) {
    SCOPED_TRACE(writer_name(row));
    const run_result r = run_tesmor_keeping({input}, with_writer(row, {"-c", "a.raf"}), options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
  }
}

// --help and --version answer at once, in their place among the options; "--" ends the
// options, so that every later argument is a file name. The other words beginning with "--"
// are refused with the rest above.
TEST(CommandLineTest, HelpVersionAndDoubleDashAreReadInOrderAmongTheOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    std::set<std::string> made;  // beside the two inputs
  };
  const std::string help = own_help_text();
  const std::string version = "tesmor " TESMOR_PROJECT_VERSION "\n";
  const Case cases[] = {
      {{"--help"}, help, "", 0, {}},
      {{"--version"}, version, "", 0, {}},
      {{"-v", "-4", "--help", "a.raf"}, help, "", 0, {}},
      {{"--help", "-x", "a.raf"}, help, "", 0, {}},
      {{"--version", "--help"}, version, "", 0, {}},
      {{"-c", "--version", "a.raf"}, version, "", 0, {}},
      {{"-x", "--help"}, "", "Unknown option \"-x\".\n", 1, {}},
      {{"-b", "--version"}, "", "\"-b\" requires a numeric argument.\n", 1, {}},
      {{"--", "-x.raf"}, "", "", 0, {"-x.pgm"}},
      {{"-v", "-3", "--", "-x.raf"},
       "",
       "Loading FUJIFILM FinePix S3Pro image from -x.raf...\nWriting data to -x.psd...\n",
       0,
       {"-x.psd"}},
      {{"--", "--help", "a.raf"}, "", "--help: No such file or directory\n", 1, {"a.pgm"}},
      {{"--", "--", "-x.raf"}, "", "--: No such file or directory\n", 1, {"-x.pgm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    const fs::path input = s3pro_file(dir / "a.raf");
    const fs::path dashed = s3pro_file(dir / "-x.raf");
    run_options options = in_dir(dir);
    options.text_stdout = true;
    const run_result r = run_tesmor_keeping({input, dashed}, c.args, options);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    std::set<std::string> files = c.made;
    files.insert({"a.raf", "-x.raf"});
    EXPECT_EQ(names_in(dir.path()), files);
  }
}

// cmd users ask a program for help with "/?", which the Windows program once took for a file
// name ("/?: No such file or directory"); there it answers as --help does, in the place of an
// option. Elsewhere "/?" is a name like any other.
TEST(CommandLineTest, SlashQuestionMarkAsksForHelpOnWindowsOnly) {
  temp_dir dir;
  run_options options = in_dir(dir);
  options.text_stdout = true;
  const std::string help = run_tesmor({"--help"}, options).out;
  ASSERT_NE(help, "");
  const bool windows = target() == target_system::windows;
  const std::string not_found = ": No such file or directory\n";
  struct Case {
    std::vector<std::string> args;
    std::string linux_err;  // on Windows each answers with the help
  } cases[] = {
      {{"/?"}, "/?" + not_found},
      {{"-v", "-4", "/?"}, "/?" + not_found},
      {{"/?", "-x"}, "/?" + not_found + "-x" + not_found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    const run_result r = run_tesmor(c.args, options);
    EXPECT_EQ(r.out, windows ? help : "");
    EXPECT_EQ(r.err, windows ? "" : c.linux_err);
    EXPECT_EQ(r.exit_status, windows ? 0 : 1);
  }
  // An option before it that is refused is refused first.
  const run_result r = run_tesmor({"-x", "/?"}, options);
  EXPECT_EQ(r.err, "Unknown option \"-x\".\n");
  EXPECT_EQ(r.exit_status, 1);
}

// An answer that cannot be written is a failure, reported as a lost image is.
TEST(CommandLineTest, HelpOrVersionThatCannotBeWrittenFails) {
  if (const auto why = missing(facility::full_device)) GTEST_SKIP() << *why;
  for (const char* word : {"--help", "--version"}) {
    SCOPED_TRACE(word);
    run_options options;
    options.stdout_to = run_options::stdout_kind::path;
    options.stdout_path = "/dev/full";
    const run_result r = run_tesmor({word}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "standard output: No space left on device\n");
  }
}

// Options end at the first other argument: a later "-c" is a file that cannot be opened,
// and the output still goes to a file.
TEST(CommandLineTest, OptionAfterFileNameIsAnotherFileName) {
  temp_dir dir;
  const fs::path input = s3pro_file(dir / "a.raf");
  run_options options = in_dir(dir);
  const run_result r = run_tesmor_keeping({input}, {"-v", "a.raf", "-c"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Loading FUJIFILM FinePix S3Pro image from a.raf...\n"
            "Writing data to a.pgm...\n"
            "-c: No such file or directory\n");
  EXPECT_TRUE(fs::exists(dir / "a.pgm"));
}

}  // namespace
}  // namespace tesmor::fixtures
