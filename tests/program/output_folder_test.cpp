// -o DIR: the images written by name go into DIR, each under its input's last component,
// with every rule of the outputs beside the inputs: no input replaced, nothing written twice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"
#include "small_s3pro.hpp"
#include "writer_rows.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

// What the program puts between the folder of -o and a name: Windows' own separator there,
// whichever one the folder was typed with.
std::string added_separator() { return target() == target_system::windows ? "\\" : "/"; }

TEST(OutputFolderTest, ImagesGoIntoTheFolderUnderTheirInputsLastComponent) {
  struct Case {
    std::vector<std::string> args;
    std::set<std::string> made;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"-o", "out", "card/DCIM/DSCF0001.RAF", "raw.d/photo"},
       {"out/DSCF0001.pgm", "out/photo.pgm"},
       ""},
      {{"-T", "-o", "out/", "card/DCIM/DSCF0001.RAF"}, {"out/DSCF0001.tif"}, ""},
      {{"-o", "elsewhere", "-3", "-o", "out", "raw.d/photo"}, {"out/photo.psd"}, ""},
      // The folder is the next argument, whatever it looks like.
      {{"-o", "-v", "raw.d/photo"}, {"-v/photo.pgm"}, ""},
      {{"-v", "-4", "-T", "-o", "./out", "card/DCIM/DSCF0001.RAF"},
       {"out/DSCF0001.tif"},
       "Loading FUJIFILM FinePix S3Pro image from card/DCIM/DSCF0001.RAF...\n"
       "Writing data to ./out" +
           added_separator() + "DSCF0001.tif...\n"},
  };
  // On Windows a '\' ends a folder as '/' does.
  if (target() == target_system::windows) {
    cases.push_back({{"-v", "-o", "out\\", "card\\DCIM\\DSCF0001.RAF"},
                     {"out/DSCF0001.pgm"},
                     "Loading FUJIFILM FinePix S3Pro image from card\\DCIM\\DSCF0001.RAF...\n"
                     "Writing data to out\\DSCF0001.pgm...\n"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    const fs::path first = s3pro_file(dir / "card/DCIM/DSCF0001.RAF");
    const fs::path second = s3pro_file(dir / "raw.d/photo", green_b);
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "-v");
    const run_result r = run_tesmor_keeping({first, second}, c.args, in_dir(dir));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, c.err);
    std::set<std::string> files = c.made;
    files.insert({"card/DCIM/DSCF0001.RAF", "raw.d/photo"});
    EXPECT_EQ(names_in(dir.path()), files);
  }
}

// The same image as without -o, byte for byte.
TEST(OutputFolderTest, ImageInTheFolderIsTheImageBesideTheInput) {
  temp_dir dir;
  const fs::path input = s3pro_file(dir / "card/a.raf");
  fs::create_directories(dir / "out");
  for (const writer_option& row : writer_options) {
    SCOPED_TRACE(writer_name(row));
    ASSERT_EQ(
        run_tesmor_keeping({input}, with_writer(row, {"card/a.raf"}), in_dir(dir)).exit_status, 0);
    ASSERT_EQ(
        run_tesmor_keeping({input}, with_writer(row, {"-o", "out", "card/a.raf"}), in_dir(dir))
            .exit_status,
        0);
    EXPECT_EQ(text_of(dir / output_of("out/a", row)), text_of(dir / output_of("card/a", row)));
  }
}

// A folder that is missing, or no folder, ends the run before any file where images are
// written by name; under -i and -c it is never looked at.
TEST(OutputFolderTest, FolderThatIsNoFolderEndsTheRunBeforeAnyFile) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::set<std::string> made;
  };
  const std::string requires_folder = "\"-o\" requires a folder.\n";
  const Case cases[] = {
      {{"-o"}, 1, requires_folder, {}},
      {{"a.raf", "-o"}, 1, "-o: No such file or directory\n", {"a.pgm"}},
      {{"-o", "", "a.raf"}, 1, requires_folder, {}},
      {{"-v", "-o", "out", "-o", "", "a.raf"}, 1, requires_folder, {}},
      {{"-o", "out"}, 1, "No files to process.\n", {}},
      {{"-o", "missing", "a.raf"}, 1, "missing: No such file or directory\n", {}},
      {{"-o", "missing/deeper", "a.raf"}, 1, "missing/deeper: No such file or directory\n", {}},
      {{"-T", "-o", "a.raf", "a.raf"}, 1, "a.raf: Not a directory\n", {}},
      {{"-o", "a.raf/", "a.raf"}, 1, "a.raf/: Not a directory\n", {}},
      {{"-o", "a.raf/deeper", "a.raf"}, 1, "a.raf/deeper: Not a directory\n", {}},
      {{"-i", "-o", "missing", "a.raf"}, 0, "a.raf is a FUJIFILM FinePix S3Pro image.\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    temp_dir dir;
    const fs::path input = s3pro_file(dir / "a.raf");
    fs::create_directories(dir / "out");
    const run_result r = run_tesmor_keeping({input}, c.args, in_dir(dir));
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.err, c.err);
    std::set<std::string> files = c.made;
    files.insert("a.raf");
    EXPECT_EQ(names_in(dir.path()), files);
  }
  // Under -c the image goes to standard output, wherever -o points.
  temp_dir dir;
  const fs::path input = s3pro_file(dir / "a.raf");
  const run_result r = run_tesmor_keeping({input}, {"-c", "-o", "missing", "a.raf"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, 3), "P5\n");
}

// The outputs in the folder are held to the inputs as they are beside them: an output that
// would be one of the run's inputs is refused.
TEST(OutputFolderTest, OutputInTheFolderThatIsAnInputIsRefused) {
  temp_dir dir;
  const fs::path card = s3pro_file(dir / "card/a.raf");
  const fs::path named_like_output = s3pro_file(dir / "out/a.pgm", green_b);
  const run_result r = run_tesmor_keeping({card, named_like_output},
                                          {"-o", "out", "card/a.raf", "out/a.pgm"}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "card/a.raf: refusing to overwrite the input file out" + added_separator() +
                       "a.pgm.\n"
                       "out/a.pgm: refusing to overwrite the input file.\n");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"card/a.raf", "out/a.pgm"}));
}

// Two cards hold a DSCF0001.RAF each: into one folder the first card's image is written and
// the second refused, naming both inputs, so that no image of the run replaces another.
TEST(OutputFolderTest, SameNameFromTwoCardsKeepsTheFirstAndRefusesTheSecond) {
  temp_dir dir;
  const fs::path first = s3pro_file(dir / "card1/DCIM/DSCF0001.RAF");
  const fs::path second = s3pro_file(dir / "card2/DCIM/DSCF0001.RAF", green_b);
  fs::create_directories(dir / "out");
  const run_result r = run_tesmor_keeping(
      {first, second}, {"-T", "-o", "out", "card1/DCIM/DSCF0001.RAF", "card2/DCIM/DSCF0001.RAF"},
      in_dir(dir));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "card2/DCIM/DSCF0001.RAF: refusing to overwrite out" + added_separator() +
                       "DSCF0001.tif, written for card1/DCIM/DSCF0001.RAF.\n");
  const run_result own =
      run_tesmor_keeping({first}, {"-T", "-c", "card1/DCIM/DSCF0001.RAF"}, in_dir(dir));
  EXPECT_EQ(text_of(dir / "out/DSCF0001.tif"), own.out);
  EXPECT_EQ(names_in(dir / "out"), std::set<std::string>{"DSCF0001.tif"});
}

// A memory card is read-only: beside the inputs nothing can be written, into a folder
// elsewhere everything.
TEST(OutputFolderTest, ReadOnlyCardConvertsIntoAFolder) {
  temp_dir dir;
  const fs::path card = dir / "card";
  std::string reason = "Permission denied";
  std::optional<scoped_tmpfs> fs;
  if (geteuid() == 0) {
    fs.emplace(card, "size=1m");
    if (!fs->mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << fs->reason();
    s3pro_file(card / "DCIM/DSCF0001.RAF");
    s3pro_file(card / "DCIM/DSCF0002.RAF", green_b);
    if (!fs->make_read_only()) GTEST_SKIP() << "cannot make the tmpfs read-only";
    reason = "Read-only file system";
  } else {
    s3pro_file(card / "DCIM/DSCF0001.RAF");
    s3pro_file(card / "DCIM/DSCF0002.RAF", green_b);
    chmod((card / "DCIM").c_str(), 0555);
  }
  // wine gives the Windows program a read-only mount as a refused access.
  if (target() == target_system::windows) reason = "Permission denied";
  const std::vector<std::string> inputs = {"card/DCIM/DSCF0001.RAF", "card/DCIM/DSCF0002.RAF"};

  run_result r = run_tesmor({"-T", inputs[0], inputs[1]}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "card/DCIM/DSCF0001.tif: " + reason + "\ncard/DCIM/DSCF0002.tif: " + reason + "\n");

  fs::create_directories(dir / "out");
  r = run_tesmor({"-T", "-o", "out", inputs[0], inputs[1]}, in_dir(dir));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(names_in(dir / "out"), (std::set<std::string>{"DSCF0001.tif", "DSCF0002.tif"}));
  EXPECT_EQ(names_in(card / "DCIM"), (std::set<std::string>{"DSCF0001.RAF", "DSCF0002.RAF"}));
  if (geteuid() != 0) chmod((card / "DCIM").c_str(), 0755);
}

}  // namespace
}  // namespace tesmor::fixtures
