// Writes that fail: standard output on a full device, an output file on a file system that
// fills up, an output folder where nothing can be created. Each failure is reported with the
// system's reason, fails only its file, and the run goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"
#include "small_s3pro.hpp"
#include "writer_rows.hpp"

namespace tesmor::fixtures {
namespace {

class WriteFailureTest : public ::testing::Test {
 protected:
  // A good S3Pro file of the given rows: its 16-bit PGM output is 4352 bytes a row.
  std::filesystem::path good_file(const std::string& name, int rows) {
    return s3pro_file(dir / name, green_a, rows);
  }
  temp_dir dir;
};

TEST_F(WriteFailureTest, FullStandardOutputFailsEveryFile) {
  if (const auto why = missing(facility::full_device)) GTEST_SKIP() << *why;
  const auto a = good_file("a.raf", 4);
  const auto b = good_file("b.raf", 4);
  for (const writer_option& row : writer_options) {
    SCOPED_TRACE(writer_name(row));
    run_options options = in_dir(dir);
    options.stdout_to = run_options::stdout_kind::path;
    options.stdout_path = "/dev/full";
    const run_result r =
        run_tesmor_keeping({a, b}, with_writer(row, {"-c", "a.raf", "b.raf"}), options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err,
              "standard output: No space left on device\n"
              "standard output: No space left on device\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.raf", "b.raf"}));
  }
}

// Under -i the line on standard error is the file's one product: a file whose line is lost
// fails. Every other message is best-effort: a conversion whose progress messages are lost
// still succeeds.
TEST_F(WriteFailureTest, LostIdentificationFailsTheFile) {
  if (const auto why = missing(facility::full_device)) GTEST_SKIP() << *why;
  good_file("a.raf", 2);
  struct Case {
    std::vector<std::string> args;
    const char* stderr_path;
    int status;
  };
  const Case cases[] = {
      {{"-i", "a.raf"}, "/dev/full", 1},
      {{"-i", "a.raf", "a.raf"}, "/dev/full", 1},
      {{"-i", "a.raf"}, "/dev/null", 0},  // taken whole, and thrown away as asked
      {{"-v", "-4", "a.raf"}, "/dev/full", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " 2>" + c.stderr_path);
    std::filesystem::remove(dir / "a.pgm");
    run_options options = in_dir(dir);
    options.stderr_path = c.stderr_path;
    const run_result r = run_tesmor_keeping({dir / "a.raf"}, c.args, options);
    EXPECT_EQ(r.exit_status, c.status);
    const bool converts = c.args[0] != "-i";
    EXPECT_EQ(std::filesystem::exists(dir / "a.pgm"), converts);
    if (converts) {
      EXPECT_EQ(std::filesystem::file_size(dir / "a.pgm"), 16u + 2u * 4352u);
    }
  }
}

TEST_F(WriteFailureTest, FullFileSystemFailsTheFileAndKeepsTheEarlierOutput) {
  // 64 KiB of space: the 16-bit image of 20 rows (87 KiB) does not fit. The inputs stay
  // outside; links to them inside give outputs on the small file system.
  const std::filesystem::path small = dir / "small";
  scoped_tmpfs fs(small, "size=64k");
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << fs.reason();
  const auto big = good_file("big.raf", 20);
  const auto next = good_file("next.raf", 2);
  std::filesystem::create_symlink(big, small / "big.raf");
  const std::vector<std::uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  write_file(small / "big.pgm", earlier);

  run_options options = in_dir(dir);
  // The Windows program once took the reason from its C library, which keeps none for a
  // write that the system cut short, and said "Invalid argument" under wine.
  const std::string full = "small/big.pgm: No space left on device\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-4", "small/big.raf", "next.raf"},
        std::vector<std::string>{"-4", "next.raf", "small/big.raf"}}) {
    SCOPED_TRACE(command_line(args));
    const run_result r = run_tesmor_keeping({big, next}, args, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, full);
    // The earlier file of the name stays as it was, nothing else is left; the next file
    // converts in full.
    EXPECT_EQ(read_file(small / "big.pgm"), earlier);
    EXPECT_EQ(names_in(small), (std::set<std::string>{"big.pgm", "big.raf"}));
    EXPECT_EQ(std::filesystem::file_size(dir / "next.pgm"), 16u + 2u * 4352u);
  }
}

// Standard output on a file system that fills up: each image fails with the system's reason,
// and the next one finds no room either.
TEST_F(WriteFailureTest, FullFileSystemUnderStandardOutputFailsEveryFile) {
  const std::filesystem::path small = dir / "small";
  scoped_tmpfs fs(small, "size=64k");
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << fs.reason();
  const auto a = good_file("a.raf", 20);
  const auto b = good_file("b.raf", 2);
  run_options options = in_dir(dir);
  options.stdout_to = run_options::stdout_kind::path;
  options.stdout_path = small / "out.pgm";
  const run_result r = run_tesmor_keeping({a, b}, {"-4", "-c", "a.raf", "b.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "standard output: No space left on device\n"
            "standard output: No space left on device\n");
  EXPECT_EQ(std::filesystem::file_size(small / "out.pgm"), 64u << 10);
}

// A pipe whose reader has gone. The system ends a POSIX program at its first write there,
// without a word, by SIGPIPE (a shell shows the status 128 + 13); only where the parent made
// it ignore the signal does the program see the failure, and report it for each file. Windows
// has no such signal: there every file fails with that report, in the same words. It once
// said "standard output: Invalid argument" instead.
TEST_F(WriteFailureTest, PipeClosedByItsReaderFailsEveryFileOrEndsByTheSignal) {
  good_file("a.raf", 2);
  good_file("b.raf", 2);
  const std::string first =
      "Loading FUJIFILM FinePix S3Pro image from a.raf...\nWriting data to standard output...\n";
  const std::string second =
      "Loading FUJIFILM FinePix S3Pro image from b.raf...\nWriting data to standard output...\n";
  const bool windows = target() == target_system::windows;
  const std::string every_file_fails =
      first + "standard output: Broken pipe\n" + second + "standard output: Broken pipe\n";
  struct Case {
    bool ignore_sigpipe;
    int status;
    std::string err;
  } cases[] = {
      {false, windows ? 1 : 128 + 13, windows ? every_file_fails : first},
      {true, 1, every_file_fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE by default");
    run_options options = in_dir(dir);
    options.stdout_to = run_options::stdout_kind::closed_pipe;
    options.ignore_sigpipe = c.ignore_sigpipe;
    const run_result r = run_tesmor({"-v", "-c", "a.raf", "b.raf"}, options);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(WriteFailureTest, UnwritableFolderFailsTheFileAndGoesOn) {
  // Permission bits do not stop root, a read-only file system does.
  const std::filesystem::path locked = dir / "locked";
  const auto input = good_file("in.raf", 2);
  std::string reason = "Permission denied";
  std::optional<scoped_tmpfs> fs;
  if (geteuid() == 0) {
    fs.emplace(locked, "size=64k");
    if (!fs->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << fs->reason();
    std::filesystem::create_symlink(input, locked / "in.raf");
    if (!fs->make_read_only()) GTEST_SKIP() << "cannot make the tmpfs read-only";
    reason = "Read-only file system";
  } else {
    std::filesystem::create_directory(locked);
    std::filesystem::create_symlink(input, locked / "in.raf");
    chmod(locked.c_str(), 0555);
  }

  run_options options = in_dir(dir);
  const run_result r =
      run_tesmor_keeping({input}, {"locked/in.raf", "in.raf", "locked/in.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  // wine gives the Windows program a read-only mount as a refused access, so it can say no
  // more than that; Windows itself tells a write-protected volume apart.
  if (target() == target_system::windows) reason = "Permission denied";
  EXPECT_EQ(r.err, "locked/in.pgm: " + reason + "\nlocked/in.pgm: " + reason + "\n");
  EXPECT_EQ(names_in(locked), (std::set<std::string>{"in.raf"}));
  EXPECT_EQ(std::filesystem::file_size(dir / "in.pgm"), 14u + 2u * 2176u);  // 8-bit, 2 rows
  if (geteuid() != 0) chmod(locked.c_str(), 0755);
}

TEST_F(WriteFailureTest, OutputNameTakenByAFolderFailsTheFile) {
  const auto input = good_file("in.raf", 2);
  std::filesystem::create_directory(dir / "in.pgm");
  run_options options = in_dir(dir);
  const run_result r = run_tesmor_keeping({input}, {"in.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  // The Windows program once said "Permission denied", as its C library does.
  EXPECT_EQ(r.err, "in.pgm: Is a directory\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "in.pgm"));
}

}  // namespace
}  // namespace tesmor::fixtures
