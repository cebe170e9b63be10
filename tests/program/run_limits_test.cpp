// Limits of the surroundings that end no run by a crash: a small stack holds every loader and
// writer, and a run whose own memory (the list of names, the set of inputs) cannot be had
// ends with one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image_headers.hpp"
#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"
#include "writer_rows.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

// 128 KiB is the stack of a thread where the system gives little (musl's default); a worker
// takes its own size, not the limit's. Each case runs every loader, in both byte orders.
TEST(RunLimitsTest, EveryLoaderAndWriterWorksOnA128KiBStack) {
  if (const auto why = missing(facility::signals)) GTEST_SKIP() << *why;
  if (address_sanitized) GTEST_SKIP() << "AddressSanitizer's frames are larger by design";
  temp_dir dir;
  std::vector<fs::path> inputs;
  for (const char* model : {"FinePixS2Pro", "FinePix S3Pro", "FinePix S5000", "FinePix F700"}) {
    for (const order o : {order::little, order::big}) {
      const fs::path input =
          dir / (std::string(model) + (o == order::little ? "-le" : "-be") + ".raf");
      write_file(input, camera_file(
                            shape_named(model), o,
                            [](int r, int c) { return static_cast<std::uint16_t>(r * 7 + c); }, 40)
                            .bytes());
      inputs.push_back(input);
    }
  }
  struct Case {
    const char* where;
    std::vector<std::string> jobs;
  } cases[] = {{"the main thread", {}}, {"two workers", {"-j", "2"}}};
  run_options options;
  options.working_directory = dir.path();
  options.stack_limit = 128 * 1024;
  for (const Case& c : cases) {
    for (const writer_option& row : writer_options) {
      for (const char* brightness : {"1", "2"}) {  // 2: the 16-bit writers fill their table
        SCOPED_TRACE(testing::Message()
                     << c.where << ": " << writer_name(row) << " -b " << brightness);
        std::vector<std::string> args = c.jobs;
        for (const std::string& word : with_writer(row, {"-b", brightness})) args.push_back(word);
        for (const fs::path& input : inputs) args.push_back(input.filename().string());
        const run_result r = run_tesmor_keeping(inputs, args, options);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.err, "");
      }
    }
  }
}

// A worker's stack is its own small size, not that of the stack limit, of which each worker
// would otherwise reserve its own: here two such stacks fill most of the address space, and a
// worker's image would find no room beside them.
TEST(RunLimitsTest, WorkersReserveNoStackOfTheLimitsSize) {
  if (address_sanitized) GTEST_SKIP() << "AddressSanitizer cannot start under a memory limit";
  if (const auto why = missing(facility::address_space_limit)) GTEST_SKIP() << *why;
  constexpr unsigned long long mib = 1024ull * 1024;
  temp_dir dir;
  // Rasters of 128 MiB each; the limit leaves room for both and for the malloc arenas of two
  // threads, but not for two stacks of the limit's size as well.
  const std::uintmax_t size = 256 * mib;
  const std::uint32_t data_offset = write_sparse_s3pro(dir / "a.raf", size);
  write_sparse_s3pro(dir / "b.raf", size);
  run_options options;
  options.working_directory = dir.path();
  options.stack_limit = 256 * mib;
  options.address_space_limit = 2 * *options.stack_limit + 160 * mib;
  const sparse_guard a_kept(dir / "a.raf");
  const sparse_guard b_kept(dir / "b.raf");
  const run_result r = run_tesmor({"-j", "2", "a.raf", "b.raf"}, options);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  const std::uintmax_t rows = s3pro_rows(size, data_offset);
  const std::uintmax_t pgm_bytes =
      pgm_header(2176, static_cast<int>(rows), 255).size() + 2176 * rows;
  for (const char* output : {"a.pgm", "b.pgm"}) {
    ASSERT_TRUE(fs::exists(dir / output)) << output;
    EXPECT_EQ(fs::file_size(dir / output), pgm_bytes) << output;
  }
}

TEST(RunLimitsTest, RunOutOfMemoryForItsNamesEndsWithOneLine) {
  if (address_sanitized) GTEST_SKIP() << "AddressSanitizer cannot start under a memory limit";
  if (const auto why = missing(facility::address_space_limit)) GTEST_SKIP() << *why;
  std::vector<std::string> names;
  for (int i = 0; i < 100000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%05d.raf", i);
    names.emplace_back(name);
  }
  temp_dir dir;
  run_options options;
  options.working_directory = dir.path();
  options.address_space_limit = 4ull << 20;
  const run_result r = run_tesmor(names, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Out of memory in main()\n");
}

}  // namespace
}  // namespace tesmor::fixtures
