#include "front/output_names.hpp"

#include <gtest/gtest.h>

namespace tesmor {
namespace {

// The extension of the last component alone is replaced; a folder takes that component
// only. The separators are those of the host the unit tests run on ('/').
TEST(OutputNameTest, LastComponentWithItsExtensionReplacedBesideTheInputOrInTheFolder) {
  struct Case {
    const char* input;
    const char* folder;
    const char* extension;
    const char* output;
  };
  const Case cases[] = {
      {"shot1.RAF", "", ".pgm", "shot1.pgm"},
      {"a.b.raf", "", ".psd", "a.b.psd"},
      {"photo", "", ".pgm", "photo.pgm"},
      {".raf", "", ".tif", ".tif"},
      {"raw.d/photo", "", ".pgm", "raw.d/photo.pgm"},
      {"dir/pic.raf", "", ".tif", "dir/pic.tif"},
      {"/media/card/DCIM/DSCF0001.RAF", "", ".pgm", "/media/card/DCIM/DSCF0001.pgm"},
      {"/media/card/DCIM/DSCF0001.RAF", "out", ".tif", "out/DSCF0001.tif"},
      {"DSCF0001.RAF", "out/", ".pgm", "out/DSCF0001.pgm"},
      {"raw.d/photo", "/tmp/images", ".psd", "/tmp/images/photo.psd"},
      {"a.raf", "/", ".pgm", "/a.pgm"},
      {"a.raf", "two//", ".pgm", "two//a.pgm"},
      {"card/.raf", "out", ".pgm", "out/.pgm"},
      {"a.raf", ".", ".tif", "./a.tif"},
      {"a.raf", "win\\dows", ".pgm", "win\\dows/a.pgm"},  // no separator here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " into \"" << c.folder << "\"");
    EXPECT_EQ(output_name_for(c.input, c.folder, c.extension), c.output);
  }
}

}  // namespace
}  // namespace tesmor
