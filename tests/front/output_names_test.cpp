// Output names: the input's folder part as given, the extension of its last component alone.
#include "front/output_names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tesmor {
namespace {

TEST(OutputNamesTest, ExtensionOfTheLastComponentIsReplaced) {
  struct Case {
    const char* input;
    const char* folder;
    const char* extension;
    std::string output;
  };
  const Case cases[] = {
      {"shot1.RAF", "", ".pgm", "shot1.pgm"},
      {"shot1.RAF", "", ".psd", "shot1.psd"},
      {"a.b.raf", "", ".pgm", "a.b.pgm"},
      {"photo", "", ".pgm", "photo.pgm"},
      {".raf", "", ".pgm", ".pgm"},
      {"raw.d/photo", "", ".pgm", "raw.d/photo.pgm"},
      {"./photo", "", ".pgm", "./photo.pgm"},
      {"../a/photo", "", ".pgm", "../a/photo.pgm"},
      {"sub.d/../photo", "", ".pgm", "sub.d/../photo.pgm"},
      {"john.smith/card/IMG0001", "", ".pgm", "john.smith/card/IMG0001.pgm"},
      {"dir/pic.raf", "", ".psd", "dir/pic.psd"},
      {"/abs/x.y/pic.raf", "", ".pgm", "/abs/x.y/pic.pgm"},
      // A folder of the run's own takes the last component alone.
      {"card/DSCF0001.RAF", "out", ".pgm", "out/DSCF0001.pgm"},
      {"card/DSCF0001.RAF", "out/", ".pgm", "out/DSCF0001.pgm"},
      {"photo", "/tmp/x.d", ".psd", "/tmp/x.d/photo.psd"},
      {"a.d/.raf", "o", ".pgm", "o/.pgm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " in '" + c.folder + "'");
    EXPECT_EQ(output_name_for(c.input, c.folder, c.extension), c.output);
  }
}

// Windows names also end a folder part at '\' and at a drive's ':'.
TEST(OutputNamesTest, WindowsSeparatorsEndTheFolderPartThere) {
  struct Case {
    const char* input;
    const char* folder;
    std::string windows;
    std::string elsewhere;
  };
  const Case cases[] = {
      {"raw.d\\photo", "", "raw.d\\photo.pgm", "raw.pgm"},
      {"C:photo", "", "C:photo.pgm", "C:photo.pgm"},
      {"C:x.d\\..\\photo", "", "C:x.d\\..\\photo.pgm", "C:x.d\\..pgm"},
      {"card\\a.raf", "out\\", "out\\a.pgm", "out\\/card\\a.pgm"},
      // The folder as typed, and Windows' separator where the program adds one.
      {"card/a.raf", "E:\\DCIM", "E:\\DCIM\\a.pgm", "E:\\DCIM/a.pgm"},
      {"a.raf", "out/sub", "out/sub\\a.pgm", "out/sub/a.pgm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
#ifdef _WIN32
    EXPECT_EQ(output_name_for(c.input, c.folder, ".pgm"), c.windows);
#else
    EXPECT_EQ(output_name_for(c.input, c.folder, ".pgm"), c.elsewhere);
#endif
  }
}

}  // namespace
}  // namespace tesmor
