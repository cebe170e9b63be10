// The sample layouts as the cameras store them, in numbers worked out by hand: the fixture
// generator and the loader tests share one description of them (sample_layouts.hpp, built
// on load/layouts.hpp), so a wrong size or position there would pass every other test.
#include <gtest/gtest.h>

#include <cstddef>

#include "sample_layouts.hpp"

namespace tesmor::fixtures {
namespace {

// The S2Pro's raw rows start 141376 bytes, 70688 samples, behind the sample position and
// hold 2944 samples each; an S3Pro raw row holds 2 x 2176 samples; the interleaved raw rows
// are as wide as the raster (2944 for the F700, 2048 for the S7000).
constexpr std::size_t s2pro_gap = 70688;
constexpr std::size_t s2pro_row = 2944;
constexpr std::size_t s3pro_row = 4352;
constexpr std::size_t f700_row = 2944;

TEST(LayoutsTest, EachRasterSampleComesFromItsPlaceInTheSampleData) {
  struct Case {
    const char* what;
    sample_layout l;
    std::size_t row, col;
    std::size_t index;
  };
  const sample_layout s2pro = layout_of(layout::s2pro, 2144, 1440);
  const sample_layout s3pro = layout_of(layout::s3pro, 2176, 3);
  const sample_layout f700 = layout_of(layout::interleaved, 2944, 1084);
  const sample_layout s5000 = layout_of(layout::interleaved, 1472, 1078);
  const Case cases[] = {
      // Raw row r is column 2143 - r, read down its odd samples.
      {"S2Pro top right", s2pro, 0, 2143, s2pro_gap + 1},
      {"S2Pro bottom right", s2pro, 1439, 2143, s2pro_gap + 2879},
      {"S2Pro top left", s2pro, 0, 0, s2pro_gap + 2143 * s2pro_row + 1},
      {"S2Pro bottom left", s2pro, 1439, 0, s2pro_gap + 2143 * s2pro_row + 2879},
      {"S2Pro inside", s2pro, 5, 10, s2pro_gap + 2133 * s2pro_row + 11},
      // Raw row r is raster row r, in its odd samples.
      {"S3Pro first", s3pro, 0, 0, 1},
      {"S3Pro end of the first row", s3pro, 0, 2175, s3pro_row - 1},
      {"S3Pro second row", s3pro, 1, 0, s3pro_row + 1},
      {"S3Pro last", s3pro, 2, 2175, 2 * s3pro_row + s3pro_row - 1},
      // Raster row r is raw row 2 r + 1 whole.
      {"F700 first", f700, 0, 0, f700_row},
      {"F700 end of the first row", f700, 0, 2943, 2 * f700_row - 1},
      {"F700 last", f700, 1083, 2943, 2167 * f700_row + 2943},
      {"S5000 inside", s5000, 1, 5, 3 * 1472 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.l.index(c.row, c.col), c.index);
  }
}

TEST(LayoutsTest, TheLoaderReadsTheRawRowsThatHoldTheRaster) {
  struct Case {
    const char* what;
    sample_layout l;
    std::size_t samples;
  };
  const Case cases[] = {
      {"S2Pro: the gap, then one raw row for each column", layout_of(layout::s2pro, 2144, 1440),
       s2pro_gap + 2144 * s2pro_row},
      {"S2Pro of 17 columns", layout_of(layout::s2pro, 17, 3), s2pro_gap + 17 * s2pro_row},
      {"S3Pro: one raw row for each row", layout_of(layout::s3pro, 2176, 3), 3 * s3pro_row},
      {"interleaved: two raw rows for each row", layout_of(layout::interleaved, 2048, 1540),
       std::size_t{3080} * 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.l.sample_count(), c.samples);
  }
}

}  // namespace
}  // namespace tesmor::fixtures
