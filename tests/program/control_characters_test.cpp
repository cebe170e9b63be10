// Messages show every control character of a text from the command line or from a file as
// '?': no name, make or model can move the cursor, set the terminal's title or forge a
// message line. Other bytes, UTF-8 included, and every output file stay as they are.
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

TEST(ControlCharactersTest, NamesShowControlCharactersAsQuestionMarks) {
  if (target() == target_system::windows)
    GTEST_SKIP() << "Windows names hold no control characters";
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"a\x1b]0;owned\a.raf", "a?]0;owned?.raf"},
      {"\r\x1b[2Kok.raf", "??[2Kok.raf"},
      {"two\nlines.raf", "two?lines.raf"},
      {"del\x7f.raf", "del?.raf"},
      {"c1\xc2\x9b"
       "31m.raf",
       "c1?31m.raf"},  // one '?' for the two bytes of a C1 control
      {"\xc2\xa0\xc3\xa9t\xc3\xa9.raf", "\xc2\xa0\xc3\xa9t\xc3\xa9.raf"},  // UTF-8 as it is
      {"\xc2", "\xc2"},  // a lone lead byte is no control
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    temp_dir dir;
    const run_result r = run_tesmor({c.name}, in_dir(dir));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.shown + ": No such file or directory\n");
  }

  // A converted file: the messages show the names, the output keeps its own.
  temp_dir dir;
  const std::string name = "tab\there.raf";
  s3pro_file(dir / name);
  const run_result r = run_tesmor_keeping({dir / name}, {"-v", name}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err,
            "Loading FUJIFILM FinePix S3Pro image from tab?here.raf...\n"
            "Writing data to tab?here.pgm...\n");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{name, "tab\there.pgm"}));
}

TEST(ControlCharactersTest, MakeAndModelShowControlCharactersAsQuestionMarks) {
  struct Case {
    std::string make, model;
    std::vector<std::string> options;
    std::string err;
  };
  const Case cases[] = {
      {"FUJIFILM\x1b]0;owned\a",
       "FinePix X",
       {},
       "x.raf: FUJIFILM?]0;owned? FinePix X is not supported.\n"},
      {"FUJIFILM",
       "X\r\x1b[2Kx.raf is a FUJIFILM FinePix S5000 image.",
       {"-i"},
       "x.raf: FUJIFILM X??[2Kx.raf is a FUJIFILM FinePix S5000 image. is not supported.\n"},
      {"FUJI\xc2\x85"
       "FILM",
       "FinePix \xc3\xa9",
       {},
       "x.raf: FUJI?FILM FinePix \xc3\xa9 is not supported.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.make + " " + c.model));
    temp_dir dir;
    write_file(dir / "x.raf", raf_file::with_camera(c.make, c.model).bytes());
    std::vector<std::string> args = c.options;
    args.push_back("x.raf");
    const run_result r = run_tesmor_keeping({dir / "x.raf"}, args, in_dir(dir));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(ControlCharactersTest, OptionLetterAndProgramNameShowControlCharactersAsQuestionMarks) {
  run_result r = run_tesmor({"-\x1b", "a.raf"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Unknown option \"-?\".\n");

  if (const auto why = missing(facility::program_name)) GTEST_SKIP() << *why;
  run_options named;
  named.argv0 = "tes\x1b[2Jmor";
  r = run_tesmor({}, named);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("\nUsage:  tes?[2Jmor [options] file1 file2 ...\n"), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace tesmor::fixtures
