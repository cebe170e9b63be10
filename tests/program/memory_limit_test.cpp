// Allocation failures under a real address-space limit on the child process: the raster in
// the file loop and the sample buffer of the Photoshop writer.
#include <gtest/gtest.h>

#include <set>

#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"

namespace tesmor::fixtures {
namespace {

constexpr unsigned long long mib = 1024ull * 1024;

class MemoryLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (address_sanitized) GTEST_SKIP() << "AddressSanitizer cannot start under a memory limit";
    if (const auto why = missing(facility::address_space_limit)) GTEST_SKIP() << *why;
    // A small file that converts within any limit used here.
    write_file(dir / "small.raf",
               camera_file(
                   shape_named("FinePix S3Pro"), order::little,
                   [](int r, int c) { return static_cast<std::uint16_t>(r * 2176 + c); }, 3)
                   .bytes());
  }
  temp_dir dir;
};

TEST_F(MemoryLimitTest, RasterAllocationFailureEndsOnlyThatFile) {
  // 256 MiB of samples give a raster of 128 MiB, twice the limit.
  write_sparse_s3pro(dir / "big.raf", 256 * mib);
  struct Case {
    std::vector<std::string> files;
    int status;
  } cases[] = {
      {{"big.raf", "small.raf"}, 1},
      {{"small.raf", "big.raf"}, 1},
      {{"big.raf", "big.raf"}, 1},
  };
  // With -j 3 too, whose workers (and their stacks) must live under the same limit.
  for (const std::vector<std::string>& jobs : {std::vector<std::string>{}, {"-j", "3"}}) {
    for (const Case& c : cases) {
      std::vector<std::string> args = jobs;
      args.insert(args.end(), c.files.begin(), c.files.end());
      SCOPED_TRACE(command_line(args));
      std::filesystem::remove(dir / "small.pgm");
      run_options options = in_dir(dir);
      options.address_space_limit = 64 * mib;
      const sparse_guard big_kept(dir / "big.raf");
      const run_result r = run_tesmor_keeping({dir / "small.raf"}, args, options);
      EXPECT_EQ(r.exit_status, c.status);
      const int big_count = static_cast<int>(std::count(c.files.begin(), c.files.end(), "big.raf"));
      std::string expected;
      for (int i = 0; i < big_count; ++i) expected += "big.raf: Out of memory in main()\n";
      EXPECT_EQ(r.err, expected);
      // Nothing is opened for the failed file; the small one is converted whatever its place.
      EXPECT_FALSE(std::filesystem::exists(dir / "big.pgm"));
      const bool small_listed =
          std::find(c.files.begin(), c.files.end(), "small.raf") != c.files.end();
      EXPECT_EQ(std::filesystem::exists(dir / "small.pgm"), small_listed);
    }
  }
}

TEST_F(MemoryLimitTest, PsdBufferFailureLeavesNoOutputAndGoesOn) {
  // A raster of about 64 MiB fits under the limit; the Photoshop buffer of the same size
  // does not fit beside it.
  const std::uintmax_t size = 128 * mib + 4096;
  const std::uint32_t data_offset = write_sparse_s3pro(dir / "big.raf", size);
  const std::uintmax_t rows = s3pro_rows(size, data_offset);
  const unsigned long long raster_bytes = rows * 2176 * 2;
  run_options options = in_dir(dir);
  options.address_space_limit = raster_bytes + raster_bytes / 2;

  const sparse_guard big_kept(dir / "big.raf");
  const run_result r =
      run_tesmor_keeping({dir / "small.raf"}, {"-3", "big.raf", "small.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "big.raf: Out of memory in write_psd()\n");
  // Not even the header that was written before the allocation is left.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"big.raf", "small.psd", "small.raf"}));
  EXPECT_EQ(std::filesystem::file_size(dir / "small.psd"), 40u + 2u * 2176u * 3u);
}

TEST_F(MemoryLimitTest, HugeSparseS3ProRunsOutOfMemoryUnderALimit) {
  // 5 GiB behind the header: more than 2^32 bytes of samples, a raster of 2.5 GiB.
  write_sparse_s3pro(dir / "huge.raf", 5 * (1024 * mib));
  run_options options = in_dir(dir);
  options.address_space_limit = 512 * mib;
  const sparse_guard huge_kept(dir / "huge.raf");
  const run_result r = run_tesmor({"-4", "huge.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "huge.raf: Out of memory in main()\n");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"huge.raf", "small.raf"}));

  // Identification needs no raster and reports the camera under the same limit.
  const run_result id = run_tesmor({"-i", "huge.raf"}, options);
  EXPECT_EQ(id.exit_status, 0);
  EXPECT_EQ(id.err, "huge.raf is a FUJIFILM FinePix S3Pro image.\n");
}

}  // namespace
}  // namespace tesmor::fixtures
