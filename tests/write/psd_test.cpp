/*
 * Compares the bytes write_psd produces from rasters in memory with the header from psd_header
 * followed by two bytes per sample, high byte first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "capture.hpp"
#include "image_headers.hpp"
#include "write/writers.hpp"

namespace tesmor {
namespace {

using test_writers::be16_at;
using test_writers::raster_state;
using test_writers::written_bytes;

using fixtures::psd_header;

TEST(PsdWriterTest, HeaderThenBigEndianSamplesRowAfterRow) {
  auto st = raster_state(3, 2, {0x1234, 0xFFFF, 0x0000, 0x0102, 0x8000, 0x00C8});
  const std::string bytes = written_bytes(write_psd, st);
  // Height comes first here, while raster_state takes width first.
  const std::string header = psd_header(2, 3);
  ASSERT_EQ(header.size(), 40u);
  // The explicit length 12 keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(bytes, header + std::string("\x12\x34\xFF\xFF\x00\x00\x01\x02\x80\x00\x00\xC8", 12));
}

TEST(PsdWriterTest, FullSizeRasterPutsHeightThenWidthAndFillsTheFile) {
  auto st = raster_state(2144, 1440, std::vector<std::uint16_t>(std::size_t{2144} * 1440, 0x0102));
  const std::string bytes = written_bytes(write_psd, st);
  // 40 header bytes plus 2144 * 1440 * 2 sample bytes.
  EXPECT_EQ(bytes.size(), 6174760u);
  // 0x05A0 is the height 1440, 0x0860 the width 2144.
  EXPECT_EQ(bytes.substr(14, 8), std::string("\x00\x00\x05\xA0\x00\x00\x08\x60", 8));
  EXPECT_EQ(bytes.substr(0, 40), psd_header(1440, 2144));
  EXPECT_EQ(be16_at(bytes, 40, 2144 * 1440 - 1), 0x0102u);
}

TEST(PsdWriterTest, BrightnessZeroWritesZerosUnderTheSameHeader) {
  auto st = raster_state(2, 2, {65535, 1, 40000, 0}, 0.0f);
  // Four samples of two bytes each give eight zeros.
  EXPECT_EQ(written_bytes(write_psd, st), psd_header(2, 2) + std::string(8, '\0'));
}

}  // namespace
}  // namespace tesmor
