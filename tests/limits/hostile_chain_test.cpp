// Directory chains built to trap the scan: loops, positions outside the file, a directory
// that claims more entries than the file holds, texts that lie outside the file. Each ends
// at once with what was read before the trap.
#include <gtest/gtest.h>

#include <chrono>

#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"

namespace tesmor::fixtures {
namespace {

constexpr std::size_t tiff_base = 160 + 12;  // the builder's preview position plus 12

void put_u32(std::vector<std::uint8_t>& b, std::size_t pos, std::uint32_t v, order o) {
  for (std::size_t i = 0; i < 4; ++i) {
    b[pos + i] = static_cast<std::uint8_t>(v >> (o == order::little ? 8 * i : 8 * (3 - i)));
  }
}

// Where the next-directory field of directory d lies in the builder's layout, and where
// directory d itself begins.
std::size_t directory_at(const raf_file& f, std::size_t d) {
  std::size_t pos = tiff_base + 8;
  for (std::size_t i = 0; i < d; ++i) pos += 2 + 12 * f.directories[i].size() + 4;
  return pos;
}
std::size_t next_field(const raf_file& f, std::size_t d) {
  return directory_at(f, d) + 2 + 12 * f.directories[d].size();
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
  const raf_file f = two_models(o);
  std::vector<std::uint8_t> b = f.bytes();
  put_u32(b, next_field(f, 0), offset, o);
  return b;
}

const Case cases[] = {
    {"a cycle of two",
     [](order o) {
       const raf_file f = two_models(o);
       std::vector<std::uint8_t> b = f.bytes();
       put_u32(b, next_field(f, 1), 8, o);
       return b;
     },
     "x.raf is a FUJIFILM FinePix F810 image.\n"},
    {"a directory pointing at itself", [](order o) { return with_first_next(o, 8); },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"a next position far past the end", [](order o) { return with_first_next(o, 0x7FFFFFF0u); },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"a next position one byte before the end",
     [](order o) {
       const std::size_t size = two_models(o).bytes().size();
       return with_first_next(o, static_cast<std::uint32_t>(size - 1 - tiff_base));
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
       std::vector<std::uint8_t> b = f.bytes();
       put_u32(b, next_field(f, 0), static_cast<std::uint32_t>(b.size() - tiff_base), o);
       b.push_back(0xFF);
       b.push_back(0xFF);
       return b;
     },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"model texts before the start and past the end",
     [](order o) {
       raf_file f = raf_file::with_camera("FUJIFILM", "FinePix F700");
       f.byte_order = o;
       f.directories.push_back({{272, 2, 20, static_cast<std::uint32_t>(-tiff_base - 1), {}},
                                {272, 2, 20, 0x10000000u, {}}});
       return f.bytes();
     },
     "x.raf is a FUJIFILM FinePix F700 image.\n"},
    {"a loop before the model is read",
     [](order o) {
       raf_file f;
       f.byte_order = o;
       f.directories = {{text_entry(271, "FUJIFILM")}, {text_entry(272, "FinePix F700")}};
       std::vector<std::uint8_t> b = f.bytes();
       put_u32(b, next_field(f, 0), 8, o);
       return b;
     },
     "x.raf: FUJIFILM  is not supported.\n"},
};

TEST(HostileChainTest, ScanEndsPromptlyWithWhatWasRead) {
  for (const Case& c : cases) {
    for (const order o : {order::little, order::big}) {
      SCOPED_TRACE(std::string(c.what) + (o == order::little ? ", little-endian" : ", big-endian"));
      temp_dir dir;
      write_file(dir / "x.raf", c.file(o));
      run_options options;
      options.working_directory = dir.path();
      const auto start = std::chrono::steady_clock::now();
      const run_result r = run_tesmor_keeping({dir / "x.raf"}, {"-i", "x.raf"}, options);
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_EQ(r.err, c.message);
      EXPECT_EQ(r.exit_status, std::string(c.message).find("image.") != std::string::npos ? 0 : 1);
      EXPECT_LT(took, std::chrono::seconds(2));
      EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"x.raf"});
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
