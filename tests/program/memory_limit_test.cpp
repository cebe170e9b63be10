// Allocation failures under a real address-space limit on the child process: the raster in
// the file loop, and the Photoshop writer, which needs no more than the raster; the 16-bit
// outputs, which need no raster at all.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "image_headers.hpp"
#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"
#include "small_s3pro.hpp"
#include "writer_rows.hpp"

namespace tesmor::fixtures {
namespace {

constexpr unsigned long long mib = 1024ull * 1024;

// The count bytes of the file at offset, fewer where it ends.
std::string bytes_at(const std::filesystem::path& path, std::uintmax_t offset, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

class MemoryLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (address_sanitized) GTEST_SKIP() << "AddressSanitizer cannot start under a memory limit";
    if (const auto why = missing(facility::address_space_limit)) GTEST_SKIP() << *why;
    // A small file that converts within any limit used here.
    s3pro_file(dir / "small.raf", green_a, 3);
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

TEST_F(MemoryLimitTest, PsdNeedsNoMemoryBesideTheRaster) {
  // A raster of about 64 MiB fits under the limit; a second image of its size beside it
  // would not. The document goes out as it is made, to its file or onto the stream, whole.
  const std::uintmax_t size = 128 * mib + 4096;
  const std::uint32_t data_offset = write_sparse_s3pro(dir / "big.raf", size);
  const std::uintmax_t rows = s3pro_rows(size, data_offset);
  const unsigned long long raster_bytes = rows * 2176 * 2;
  const std::uintmax_t big_bytes = 40 + raster_bytes;
  const std::uintmax_t small_bytes = 40u + 2u * 2176u * 3u;
  run_options options = in_dir(dir);
  options.address_space_limit = raster_bytes + raster_bytes / 2;
  const sparse_guard big_kept(dir / "big.raf");

  for (const bool to_stream : {true, false}) {
    SCOPED_TRACE(to_stream ? "-c" : "files");
    const std::vector<std::string> args =
        to_stream ? std::vector<std::string>{"-c", "-3", "big.raf", "small.raf"}
                  : std::vector<std::string>{"-3", "big.raf", "small.raf"};
    run_options run = options;
    if (to_stream) {
      run.stdout_to = run_options::stdout_kind::path;
      run.stdout_path = dir / "out.bin";
    }
    const run_result r = run_tesmor_keeping({dir / "small.raf"}, args, run);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    if (to_stream) {
      // Both images whole, one behind the other, and nothing else.
      EXPECT_EQ(std::filesystem::file_size(dir / "out.bin"), big_bytes + small_bytes);
      EXPECT_EQ(bytes_at(dir / "out.bin", 0, 40),
                psd_header(static_cast<std::uint32_t>(rows), 2176));
      EXPECT_EQ(bytes_at(dir / "out.bin", big_bytes, 40), psd_header(3, 2176));
      std::filesystem::remove(dir / "out.bin");
    } else {
      EXPECT_EQ(std::filesystem::file_size(dir / "big.psd"), big_bytes);
      EXPECT_EQ(std::filesystem::file_size(dir / "small.psd"), small_bytes);
      std::filesystem::remove(dir / "big.psd");
      std::filesystem::remove(dir / "small.psd");
    }
  }
}

TEST_F(MemoryLimitTest, SixteenBitOutputsAreWrittenAsTheyLoadWithoutTheRaster) {
  // 128 MiB of samples: a raster of 64 MiB, as much as the limit. The 16-bit outputs take
  // their rows band by band as they load, the 8-bit ones need the whole raster first.
  const std::uint32_t data_offset = write_sparse_s3pro(dir / "big.raf", 128 * mib);
  const auto rows = static_cast<std::int32_t>(s3pro_rows(128 * mib, data_offset));
  const sparse_guard big_kept(dir / "big.raf");
  for (const writer_option& row : writer_options) {
    SCOPED_TRACE(writer_name(row));
    run_options options = in_dir(dir);
    options.address_space_limit = 64 * mib;
    std::vector<std::string> args = writer_words(row);
    args.push_back("big.raf");
    const run_result r = run_tesmor(args, options);
    const std::filesystem::path output = dir / (std::string("big") + row.extension);
    if (row.bytes_per_sample == 2) {
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.err, "");
      ASSERT_TRUE(std::filesystem::exists(output));
      EXPECT_EQ(std::filesystem::file_size(output), file_bytes(row, 2176, rows));
      std::filesystem::remove(output);
    } else {
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.err, "big.raf: Out of memory in main()\n");
      EXPECT_FALSE(std::filesystem::exists(output));
    }
  }
}

TEST_F(MemoryLimitTest, HugeSparseS3ProRunsOutOfMemoryUnderALimit) {
  // 5 GiB behind the header: more than 2^32 bytes of samples, a raster of 2.5 GiB.
  write_sparse_s3pro(dir / "huge.raf", 5 * (1024 * mib));
  run_options options = in_dir(dir);
  options.address_space_limit = 512 * mib;
  const sparse_guard huge_kept(dir / "huge.raf");
  const run_result r = run_tesmor({"-2", "huge.raf"}, options);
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
