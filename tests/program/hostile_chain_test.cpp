// Directory chains built to trap the scan: loops, positions outside the file, a directory
// that claims more entries than the file holds, texts that lie outside the file. Each ends
// with what was read before the trap; the work that the scan does on them is bounded in its
// unit test (ScanTest), by what it read rather than by the time it took.
#include <gtest/gtest.h>

#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"

namespace tesmor::fixtures {
namespace {

// The bytes of f with the next-directory field of directory d set to value.
std::vector<std::uint8_t> with_next(const raf_file& f, std::size_t d, std::uint32_t value) {
  return byte_layout(f.byte_order, f.bytes()).u32_at(next_directory_field(f, d), value).data;
}

// Make and an F700 model in the first directory, an F810 model in the second: the model
// tells whether the scan went on past the first.
raf_file two_models(order o) {
  raf_file f = raf_file::with_camera("FUJIFILM", "FinePix F700");
  f.byte_order = o;
  f.directories.push_back({text_entry(272, "FinePix F810")});
  return f;
}

struct Case {
  const char* what;
  std::function<std::vector<std::uint8_t>(order)> file;
  const char* message;
};

std::vector<std::uint8_t> with_first_next(order o, std::uint32_t offset) {
  return with_next(two_models(o), 0, offset);
}

const Case cases[] = {
    {"a cycle of two", [](order o) { return with_next(two_models(o), 1, 8); },
     "x.raf is a FUJIFILM FinePix F810 image.\n"},
    {"a directory pointing at itself", [](order o) { return with_first_next(o, 8); },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"a next position far past the end", [](order o) { return with_first_next(o, 0x7FFFFFF0u); },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"a next position one byte before the end",
     [](order o) {
       const raf_file f = two_models(o);
       return with_first_next(o, static_cast<std::uint32_t>(f.bytes().size() - 1 - tiff_base(f)));
     },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"a next position before the start of the file",
     [](order o) { return with_first_next(o, static_cast<std::uint32_t>(-1000)); },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"the most negative next position", [](order o) { return with_first_next(o, 0x80000000u); },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"a directory at the end claiming 65535 entries",
     [](order o) {
       const raf_file f = two_models(o);
       std::vector<std::uint8_t> b =
           with_next(f, 0, static_cast<std::uint32_t>(f.bytes().size() - tiff_base(f)));
       b.push_back(0xFF);
       b.push_back(0xFF);
       return b;
     },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"model texts before the start and past the end",
     [](order o) {
       raf_file f = raf_file::with_camera("FUJIFILM", "FinePix F700");
       f.byte_order = o;
       f.directories.push_back({{272, 2, 20, static_cast<std::uint32_t>(-tiff_base(f) - 1), {}},
                                {272, 2, 20, 0x10000000u, {}}});
       return f.bytes();
     },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"a loop before the model is read",
     [](order o) {
       raf_file f;
       f.byte_order = o;
       f.directories = {{text_entry(271, "FUJIFILM")}, {text_entry(272, "FinePix F700")}};
       return with_next(f, 0, 8);
     },
     "x.raf: FUJIFILM  is not supported.\n"},
};

TEST(HostileChainTest, ScanEndsWithWhatWasRead) {
  for (const Case& c : cases) {
    for (const order o : {order::little, order::big}) {
      SCOPED_TRACE(std::string(c.what) + (o == order::little ? ", little-endian" : ", big-endian"));
      temp_dir dir;
      write_file(dir / "x.raf", c.file(o));
      run_options options = in_dir(dir);
      const run_result r = run_tesmor_keeping({dir / "x.raf"}, {"-i", "x.raf"}, options);
      EXPECT_EQ(r.err, c.message);
      EXPECT_EQ(r.exit_status, std::string(c.message).find("image.") != std::string::npos ? 0 : 1);
      EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"x.raf"}));
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
