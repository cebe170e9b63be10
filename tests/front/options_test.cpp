#include "front/options.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "write/writers.hpp"

namespace tesmor {
namespace {

TEST(ParseBrightnessTest, ReadsLongestLeadingDecimalNumberAsFloat) {
  struct Case {
    const char* text;
    float value;
  };
  const std::string many_digits(400, '9');
  const Case cases[] = {
      {"2.5x", 2.5f},
      {"1e1", 10.0f},
      {"0x10", 0.0f},
      {"0X1F", 0.0f},
      {"0x", 0.0f},
      {"12.raf", 12.0f},
      {"1.", 1.0f},
      {"1e", 1.0f},
      {"1e+", 1.0f},
      {"1.5e-1", 0.15f},
      {"0.5e1x", 5.0f},
      {"1,5", 1.0f},
      {"007", 7.0f},
      {"0", 0.0f},
      {"1e-50", 0.0f},
      {"3.4028235e38", FLT_MAX},
      {"3.40282356e38", FLT_MAX},  // still rounds down to the largest float
      {"3.40282357e38", INFINITY},
      {"1e39", INFINITY},
      {"1e400", INFINITY},
      {many_digits.c_str(), INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_brightness(c.text), c.value);
  }
}

TEST(ParseJobsTest, ReadsLeadingDecimalDigitsSaturating) {
  struct Case {
    const char* text;
    unsigned value;
  };
  const std::string many_digits(40, '9');
  const Case cases[] = {
      {"0", 0},
      {"3", 3},
      {"007", 7},
      {"4x", 4},
      {"2.5", 2},
      {"1e3", 1},
      {"0x10", 0},
      {"4294967295", 4294967295u},
      {"4294967296", 4294967295u},
      {"42949672951", 4294967295u},
      {many_digits.c_str(), 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_jobs(c.text), c.value);
  }
}

struct reading {
  std::optional<early_exit> result;
  std::string err;
  decoder_state st;
  run_settings run;
  int first_file = 0;
};

// Reads the options of "tesmor" followed by args, catching what goes to standard error.
reading read(const std::vector<const char*>& args) {
  std::vector<const char*> argv = {"tesmor"};
  argv.insert(argv.end(), args.begin(), args.end());
  reading r;
  testing::internal::CaptureStderr();
  r.result = read_options(static_cast<int>(argv.size()), argv.data(), r.st, r.run, r.first_file);
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

TEST(ReadOptionsTest, AcceptedCommandLinesSetEverySetting) {
  struct Case {
    std::vector<const char*> args;
    float brightness;
    writer_fn writer;
    const char* extension;
    bool verbose, identify;
    int first_file;
    unsigned jobs = 1;
  };
  const Case cases[] = {
      {{"a.raf"}, 1.0f, write_pgm8, ".pgm", false, false, 1},
      {{"-b", "2.5x", "a.raf"}, 2.5f, write_pgm8, ".pgm", false, false, 3},
      {{"-b", "1e1", "a.raf"}, 10.0f, write_pgm8, ".pgm", false, false, 3},
      {{"-b", "0x10", "a.raf"}, 0.0f, write_pgm8, ".pgm", false, false, 3},
      {{"-b", "12.raf", "a.raf"}, 12.0f, write_pgm8, ".pgm", false, false, 3},
      {{"-b", "1e39", "a.raf"}, INFINITY, write_pgm8, ".pgm", false, false, 3},
      {{"-b", "1", "-b", "3", "a.raf"}, 3.0f, write_pgm8, ".pgm", false, false, 5},
      {{"-3", "a.raf"}, 1.0f, write_psd, ".psd", false, false, 2},
      {{"-4", "a.raf"}, 1.0f, write_pgm16, ".pgm", false, false, 2},
      {{"-3", "-4", "a.raf"}, 1.0f, write_pgm16, ".pgm", false, false, 3},
      {{"-4", "-3", "a.raf"}, 1.0f, write_psd, ".psd", false, false, 3},
      {{"-3", "-2", "a.raf"}, 1.0f, write_pgm8, ".pgm", false, false, 3},
      // -T takes the TIFF row of the last writer letter, wherever it stands; -3 has none.
      {{"-T", "a.raf"}, 1.0f, write_tiff8, ".tif", false, false, 2},
      {{"-T", "-4", "a.raf"}, 1.0f, write_tiff16, ".tif", false, false, 3},
      {{"-4", "-T", "a.raf"}, 1.0f, write_tiff16, ".tif", false, false, 3},
      {{"-4", "-T", "-2", "a.raf"}, 1.0f, write_tiff8, ".tif", false, false, 4},
      {{"-T", "-3", "a.raf"}, 1.0f, write_psd, ".psd", false, false, 3},
      {{"-3", "-T", "-T", "a.raf"}, 1.0f, write_psd, ".psd", false, false, 4},
      {{"-3", "-Tiff", "-4", "a.raf"}, 1.0f, write_tiff16, ".tif", false, false, 4},
      // Only the second character counts.
      {{"-vc", "a.raf"}, 1.0f, write_pgm8, ".pgm", true, false, 2},
      {{"-3psd", "-identify", "a.raf"}, 1.0f, write_psd, ".psd", false, true, 3},
      // Options stop at the first other argument: the rest are all file names.
      {{"-v", "a.raf", "-c"}, 1.0f, write_pgm8, ".pgm", true, false, 2},
      {{"a.raf", "-v", "-3", "-"}, 1.0f, write_pgm8, ".pgm", false, false, 1},
      // "--" ends them too, and is not a file name itself; a second one is.
      {{"--", "-v"}, 1.0f, write_pgm8, ".pgm", false, false, 2},
      {{"-v", "-4", "--", "--", "-3"}, 1.0f, write_pgm16, ".pgm", true, false, 4},
      {{"-i", "-v", "-b", "2", "-4", "a.raf", "b.raf"}, 2.0f, write_pgm16, ".pgm", true, true, 6},
      // -j takes its number as -b does; the last one given decides.
      {{"-j", "3", "a.raf"}, 1.0f, write_pgm8, ".pgm", false, false, 3, 3},
      {{"-j", "0", "-4", "a.raf"}, 1.0f, write_pgm16, ".pgm", false, false, 4, 0},
      {{"-j", "8", "-j", "2x", "a.raf"}, 1.0f, write_pgm8, ".pgm", false, false, 5, 2},
      {{"-j9", "4", "a.raf"}, 1.0f, write_pgm8, ".pgm", false, false, 3, 4},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    const reading r = read(c.args);
    EXPECT_FALSE(r.result.has_value());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.st.brightness, c.brightness);
    EXPECT_EQ(r.st.writer, c.writer);
    EXPECT_STREQ(r.run.output->extension, c.extension);
    EXPECT_EQ(r.st.verbose, c.verbose);
    EXPECT_EQ(r.run.identify_only, c.identify);
    EXPECT_EQ(r.run.output_stream, nullptr);
    EXPECT_EQ(r.first_file, c.first_file);
    EXPECT_EQ(r.run.jobs, c.jobs);
  }
}

// The refusals, with their messages and statuses, are tested on the real program
// (CommandLineTest). Only here can a program start with no argument list at all: Linux now
// hands such a process an empty argument 0, so argc is 0 in no end-to-end run.
TEST(ReadOptionsTest, NoArgumentListAtAllGivesUsageWithTheDefaultName) {
  decoder_state st;
  run_settings run;
  int first_file = 0;
  const char* const argv[] = {nullptr};
  testing::internal::CaptureStderr();
  const std::optional<early_exit> result = read_options(0, argv, st, run, first_file);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 1);
  EXPECT_NE(err.find("\nUsage:  tesmor [options] file1 file2 ...\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace tesmor
