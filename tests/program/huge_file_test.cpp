// "FinePix S3Pro" files beyond 2 and 4 GiB, mostly holes: their row counts come from file
// sizes beyond 32 bits and their rasters from 64-bit products. Converting the largest reads
// 5 GiB and writes 1.3 GiB, some twenty seconds, so its suite is marked slow.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"

namespace tesmor::fixtures {
namespace {

unsigned long long available_memory() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  unsigned long long kib = 0;
  while (info >> key >> kib) {
    if (key == "MemAvailable:") return kib * 1024;
    info.ignore(64, '\n');
  }
  return 0;
}

TEST(SlowSparseFileTest, HugeS3ProConvertsWithoutALimit) {
  if (const auto why = missing(facility::large_memory)) GTEST_SKIP() << *why;
  constexpr std::uintmax_t size = 5ull << 30;
  constexpr unsigned long long raster_bytes = 2ull * s3pro_width * (size / s3pro_raw_row_bytes);
  if (available_memory() < 2 * raster_bytes) GTEST_SKIP() << "needs about 6 GiB of free memory";
  temp_dir dir;
  const std::uint32_t data_offset = write_sparse_s3pro(dir / "huge.raf", size);
  const std::uintmax_t rows = s3pro_rows(size, data_offset);
  // The byte size of the raster overflows a signed 32-bit product.
  ASSERT_GT(rows * 2176 * 2, 0x7FFFFFFFull);

  run_options options = in_dir(dir);
  const sparse_guard kept(dir / "huge.raf");
  const run_result r = run_tesmor({"huge.raf"}, options);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");

  const std::string header = "P5\n2176 " + std::to_string(rows) + "\n255\n";
  EXPECT_EQ(std::filesystem::file_size(dir / "huge.pgm"), header.size() + rows * 2176);
  std::ifstream out(dir / "huge.pgm", std::ios::binary);
  std::string head(header.size() + 16, '\xAA');
  out.read(head.data(), static_cast<std::streamsize>(head.size()));
  // The hole reads as zeros, which the white level of 0 maps to level 0.
  EXPECT_EQ(head, header + std::string(16, '\0'));
}

// S3Pro files just over 2 GiB and 4 GiB, mostly holes: with 32-bit sizes the first read as
// negative ("unsupported file format.") and the second as 20 MiB (2409 rows, a PSD written).
// Their true heights are far beyond what a PSD document holds.
TEST(SparseFileTest, SizesBeyond2And4GiBAreWhole) {
  for (const std::uintmax_t size : {(2ull << 30) + (8ull << 20), (4ull << 30) + (20ull << 20)}) {
    SCOPED_TRACE(size);
    temp_dir dir;
    write_sparse_s3pro(dir / "big.raf", size);
    const sparse_guard kept(dir / "big.raf");
    run_options options = in_dir(dir);
    run_result r = run_tesmor({"-i", "big.raf"}, options);
    EXPECT_EQ(r.err, "big.raf is a FUJIFILM FinePix S3Pro image.\n");
    r = run_tesmor({"-3", "big.raf"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "big.raf: image too large for a PSD document.\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"big.raf"}));
  }
}

}  // namespace
}  // namespace tesmor::fixtures
