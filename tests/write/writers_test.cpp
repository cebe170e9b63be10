// What every row of the writer table promises: the header it writes and the length of the
// file that the size check and the fuzz target take from the row.
#include "write/writers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture.hpp"
#include "image_headers.hpp"
#include "writer_rows.hpp"

namespace tesmor {
namespace {

using test_writers::raster_state;
using test_writers::written_bytes;

// Returns the header that the row's format defines for an image of these sides; a new row
// adds its format here.
std::string expected_header(const writer_option& row, int width, int height) {
  if (row.writer == write_pgm8) return fixtures::pgm_header(width, height, 255);
  if (row.writer == write_pgm16) return fixtures::pgm_header(width, height, 65535);
  if (row.writer == write_psd) {
    return fixtures::psd_header(static_cast<std::uint32_t>(height),
                                static_cast<std::uint32_t>(width));
  }
  if (row.writer == write_tiff8 || row.writer == write_tiff16) {
    // A record of no camera: empty Make and Model.
    return fixtures::tiff_header(static_cast<std::uint32_t>(width),
                                 static_cast<std::uint32_t>(height), 8 * row.bytes_per_sample, "",
                                 "", "tesmor " TESMOR_PROJECT_VERSION);
  }
  ADD_FAILURE() << fixtures::writer_name(row) << " has no expected header";
  return {};
}

struct sides {
  int width, height;
};

TEST(WriterTableTest, EmptyRasterGivesHeaderAlone) {
  for (const writer_option& row : writer_options) {
    for (const sides s :
         {sides{5, 0}, sides{7, 0}, sides{4, 0}, sides{0, 3}, sides{0, 4}, sides{0, 0}}) {
      SCOPED_TRACE(testing::Message()
                   << fixtures::writer_name(row) << " " << s.width << " x " << s.height);
      auto st = raster_state(s.width, s.height, {});
      EXPECT_EQ(written_bytes(row.writer, st), expected_header(row, s.width, s.height));
    }
  }
}

// The row's header and bytes per sample give the length that its writer writes.
TEST(WriterTableTest, FileBytesIsTheLengthTheWriterWrites) {
  for (const writer_option& row : writer_options) {
    for (const sides s : {sides{0, 0}, sides{3, 2}, sides{10, 1}, sides{1, 100}, sides{123, 45}}) {
      SCOPED_TRACE(testing::Message()
                   << fixtures::writer_name(row) << " " << s.width << " x " << s.height);
      const std::vector<std::uint16_t> samples(static_cast<std::size_t>(s.width * s.height),
                                               0x0102);
      auto st = raster_state(s.width, s.height, samples);
      const std::string bytes = written_bytes(row.writer, st);
      EXPECT_EQ(bytes.size(), file_bytes(row, s.width, s.height));
      EXPECT_EQ(bytes.substr(0, row.header_bytes(s.width, s.height)),
                expected_header(row, s.width, s.height));
    }
  }
}

// A side up to max_side fits, one more does not; a limit on the bytes counts the header.
TEST(WriterTableTest, FitsHoldsTheFormatsLimits) {
  for (const writer_option& row : writer_options) {
    SCOPED_TRACE(fixtures::writer_name(row));
    if (row.max_side != no_side_limit) {
      EXPECT_TRUE(fits(row, row.max_side, row.max_side));
      EXPECT_FALSE(fits(row, row.max_side + 1, 1));
      EXPECT_FALSE(fits(row, 1, row.max_side + 1));
    }
    EXPECT_TRUE(fits(row, 2176, 1440));
  }
  writer_option limited = writer_options[0];
  limited.max_file_bytes = file_bytes(limited, 100, 100);
  EXPECT_TRUE(fits(limited, 100, 100));
  EXPECT_FALSE(fits(limited, 101, 100));
}

}  // namespace
}  // namespace tesmor
