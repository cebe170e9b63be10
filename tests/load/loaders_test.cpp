#include "load/loaders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bytes.hpp"
#include "input_state.hpp"
#include "load/layouts.hpp"
#include "load/loaders.hpp"
#include "raf_builder.hpp"
#include "raw/identify.hpp"
#include "raw/input/byte_order.hpp"
#include "sample_layouts.hpp"

namespace tesmor {
namespace {

using fixtures::byte_layout;
using fixtures::input_state;
using fixtures::layout;
using fixtures::layout_of;
using fixtures::loader_of;
using fixtures::order;
using fixtures::sample_layout;

// Raw sample k of raw row r: never 0, and different from its neighbours in both
// directions, so a sample taken from the wrong place, or with its bytes the wrong way
// round, shows in the raster.
std::uint16_t raw_value(std::size_t r, std::size_t k) {
  const auto h = static_cast<std::uint32_t>((r * 4099 + k) * 2654435761u);
  return static_cast<std::uint16_t>(1 + (h >> 16) % 0xFFFF);
}

// Sample i of the sample data: the skipped ones in front of the first raw row marked as
// such, then the raw rows.
std::uint16_t sample_value(const sample_layout& l, std::size_t i) {
  if (i < l.skip) return static_cast<std::uint16_t>(0xD000 | (i & 0xFFF));
  return raw_value((i - l.skip) / l.raw_row, (i - l.skip) % l.raw_row);
}

sample_layout s2pro(std::size_t width, std::size_t height) {
  return layout_of(layout::s2pro, width, height);
}
sample_layout s3pro(std::size_t width, std::size_t height) {
  return layout_of(layout::s3pro, width, height);
}
sample_layout interleaved(std::size_t width, std::size_t height) {
  return layout_of(layout::interleaved, width, height);
}
const char* name_of(const sample_layout& l) { return loader_of(l.kind).name; }

// A file of junk up to data_offset, then the loader's samples and extra samples behind them.
std::vector<std::uint8_t> sample_file(const sample_layout& l, order o, std::size_t data_offset,
                                      std::size_t extra = 3) {
  byte_layout out(o, std::vector<std::uint8_t>(data_offset, 0x77));
  out.data.reserve(data_offset + 2 * (l.sample_count() + extra));
  for (std::size_t i = 0; i < l.sample_count(); ++i) out.u16(sample_value(l, i));
  for (std::size_t i = 0; i < extra; ++i) out.u16(0x5555);
  return out.data;
}

// The raster the load must give when the file holds file_bytes bytes: a sample that does
// not lie whole inside the file is 0.
std::vector<std::uint16_t> expected_raster(const sample_layout& l, std::int64_t data_offset,
                                           std::int64_t file_bytes) {
  std::vector<std::uint16_t> raster(l.width * l.height);
  for (std::size_t row = 0; row < l.height; ++row) {
    for (std::size_t col = 0; col < l.width; ++col) {
      const std::size_t i = l.index(row, col);
      const auto end = data_offset + 2 * static_cast<std::int64_t>(i) + 2;
      raster[row * l.width + col] = data_offset >= 0 && end <= file_bytes ? sample_value(l, i) : 0;
    }
  }
  return raster;
}

// Runs the loader as the file loop does, on a raster that starts out with a value no
// sample has, so that a position the loader leaves alone shows.
std::vector<std::uint16_t> load(const sample_layout& l, input_state& in, std::int64_t data_offset) {
  in.st.width = static_cast<std::int32_t>(l.width);
  in.st.height = static_cast<std::int32_t>(l.height);
  std::vector<std::uint16_t> raster(l.width * l.height, std::uint16_t{0xBEEF});
  in.st.raster = raster.data();
  in.input().seek(data_offset);
  loader_of(l.kind).loader(in.st);
  return raster;
}

// The first raster index where two rasters differ, for a readable failure.
::testing::AssertionResult same_raster(const sample_layout& l,
                                       const std::vector<std::uint16_t>& got,
                                       const std::vector<std::uint16_t>& want) {
  const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
  if (diff.first == got.end()) return ::testing::AssertionSuccess();
  const auto i = static_cast<std::size_t>(diff.first - got.begin());
  return ::testing::AssertionFailure()
         << "first difference at row " << i / l.width << " column " << i % l.width << ": got "
         << std::hex << *diff.first << ", want " << *diff.second;
}

struct order_case {
  std::uint16_t mark;
  order file;
};
constexpr order_case both_orders[] = {{0x4949, order::little}, {0x4D4D, order::big}};
constexpr order_case every_order[] = {
    {0x4949, order::little}, {0x4D4D, order::big}, {0x0000, order::big}, {0x4D49, order::big}};

TEST(LoadersTest, CameraLayoutsMapEverySampleInEitherOrder) {
  // The table's own sizes: the S2Pro's samples 2880 and up, the S3Pro's full row buffer
  // and the F700's widest rows all come into play.
  const sample_layout layouts[] = {s2pro(2144, 1440), s3pro(2176, 3), interleaved(2944, 1084),
                                   interleaved(1472, 1078)};
  for (const sample_layout& l : layouts) {
    for (const order_case& o : both_orders) {
      SCOPED_TRACE(testing::Message() << name_of(l) << " " << l.width << "x" << l.height << " mark "
                                      << std::hex << o.mark);
      const std::size_t data_offset = 512;
      const std::vector<std::uint8_t> bytes = sample_file(l, o.file, data_offset);
      input_state in(bytes);
      in.st.byte_order = o.mark;
      const std::vector<std::uint16_t> raster = load(l, in, data_offset);
      EXPECT_TRUE(same_raster(l, raster, expected_raster(l, data_offset, in.input().size())));
      EXPECT_FALSE(in.input().samples_missing());
      EXPECT_EQ(in.input().position(),
                static_cast<std::int64_t>(data_offset + 2 * l.sample_count()));
    }
  }
}

TEST(LoadersTest, CornersOfEachMapping) {
  // The named corners, spelled out beside the whole-raster comparison above.
  const std::size_t data_offset = 64;
  {
    const sample_layout l = s2pro(2144, 1440);
    input_state in(sample_file(l, order::little, data_offset));
    in.st.byte_order = 0x4949;
    const auto raster = load(l, in, data_offset);
    EXPECT_EQ(raster[0 * 2144 + 2143], raw_value(0, 1));
    EXPECT_EQ(raster[1439 * 2144 + 2143], raw_value(0, 2879));
    EXPECT_EQ(raster[0 * 2144 + 0], raw_value(2143, 1));
    EXPECT_EQ(raster[1439 * 2144 + 0], raw_value(2143, 2879));
  }
  {
    const sample_layout l = s3pro(2176, 2);
    input_state in(sample_file(l, order::big, data_offset));
    const auto raster = load(l, in, data_offset);
    EXPECT_EQ(raster[0], raw_value(0, 1));
    EXPECT_EQ(raster[2175], raw_value(0, 4351));
    EXPECT_EQ(raster[2176 + 2175], raw_value(1, 4351));
  }
  {
    const sample_layout l = interleaved(2048, 1540);
    input_state in(sample_file(l, order::big, data_offset));
    const auto raster = load(l, in, data_offset);
    EXPECT_EQ(raster[0], raw_value(1, 0));
    EXPECT_EQ(raster[1539 * 2048 + 2047], raw_value(3079, 2047));
  }
}

TEST(LoadersTest, SmallRastersUseTheSameMappingInEveryOrder) {
  // Partial blocks of raw rows for the S2Pro (alone, or after a whole one), and rows that use
  // the whole 2944 samples.
  const sample_layout layouts[] = {s2pro(20, 1472),   s2pro(1, 1),       s2pro(17, 3),
                                   s2pro(45, 13),     s3pro(1, 1),       s3pro(5, 4),
                                   interleaved(3, 2), interleaved(1, 1), interleaved(70000, 2)};
  for (const sample_layout& l : layouts) {
    for (const order_case& o : every_order) {
      SCOPED_TRACE(testing::Message() << name_of(l) << " " << l.width << "x" << l.height << " mark "
                                      << std::hex << o.mark);
      const std::vector<std::uint8_t> bytes = sample_file(l, o.file, 10);
      input_state in(bytes);
      in.st.byte_order = o.mark;
      EXPECT_TRUE(same_raster(l, load(l, in, 10), expected_raster(l, 10, in.input().size())));
      EXPECT_FALSE(in.input().samples_missing());
      EXPECT_EQ(in.input().position(), static_cast<std::int64_t>(10 + 2 * l.sample_count()));
    }
  }
}

// What a file written as it loads receives: each band as the loader fills it, in the band
// memory, which holds no more rows than bands_of says.
struct bands_received {
  std::size_t band_rows;
  std::vector<std::uint16_t> samples;
  std::size_t bands = 0;
  bool too_large = false;
};

TEST(LoadersTest, RowsInOrderComeBandByBandToAFileWrittenAsItLoads) {
  // Several bands with a partial last one (40 S3Pro rows, 1078 S5000 rows), the widest camera
  // rows, and a band of a single row.
  const sample_layout layouts[] = {s3pro(2176, 40), interleaved(1472, 1078),
                                   interleaved(2944, 1084), interleaved(3, 2), s3pro(5, 1)};
  for (const sample_layout& l : layouts) {
    for (const order_case& o : both_orders) {
      SCOPED_TRACE(testing::Message() << name_of(l) << " " << l.width << "x" << l.height << " mark "
                                      << std::hex << o.mark);
      input_state in(sample_file(l, o.file, 10));
      in.st.byte_order = o.mark;
      in.st.width = static_cast<std::int32_t>(l.width);
      in.st.height = static_cast<std::int32_t>(l.height);
      in.st.loader = loader_of(l.kind).loader;
      const load_bands bands = bands_of(in.st);
      ASSERT_GT(bands.rows, 0u);
      EXPECT_EQ(bands.sample_bytes, static_cast<std::int64_t>(2 * l.sample_count()));
      std::vector<std::uint16_t> band(bands.rows * l.width, std::uint16_t{0xBEEF});
      bands_received got{bands.rows, {}};
      in.st.raster = band.data();
      in.st.band_sink = &got;
      in.st.band_loaded = [](decoder_state& st, std::size_t rows) {
        auto& to = *static_cast<bands_received*>(st.band_sink);
        to.too_large |= rows == 0 || rows > to.band_rows;
        const std::size_t count = std::min(rows, to.band_rows) * static_cast<std::size_t>(st.width);
        to.samples.insert(to.samples.end(), st.raster, st.raster + count);
        ++to.bands;
      };
      in.input().seek(10);
      in.st.loader(in.st);
      EXPECT_FALSE(got.too_large);
      EXPECT_EQ(got.bands, (l.height + bands.rows - 1) / bands.rows);
      EXPECT_TRUE(same_raster(l, got.samples, expected_raster(l, 10, in.input().size())));
      EXPECT_EQ(in.input().position(), 10 + bands.sample_bytes);
    }
  }
  // Rows that fill the raster in another order, or too wide for a band, are loaded whole.
  for (const sample_layout& l : {s2pro(2144, 1440), interleaved(70000, 2)}) {
    decoder_state st;
    st.width = static_cast<std::int32_t>(l.width);
    st.height = static_cast<std::int32_t>(l.height);
    st.loader = loader_of(l.kind).loader;
    EXPECT_EQ(bands_of(st).rows, 0u) << name_of(l);
  }
}

TEST(LoadersTest, SamplesTheFileDoesNotSupplyAreZeroAndRaiseMissing) {
  struct Case {
    const char* name;
    sample_layout l;
    std::int64_t cut;  // file length in bytes behind data_offset; -1: exactly what is read
  };
  const std::int64_t gap = s2pro_gap_bytes;
  const std::int64_t row = std::int64_t{2} * 2944;  // bytes in a raw row of 2944 samples
  const auto band_bytes = static_cast<std::int64_t>(block_bytes / (2 * row) * (2 * row));
  const Case cases[] = {
      {"s2pro: nothing", s2pro(20, 1440), 0},
      {"s2pro: inside the gap", s2pro(20, 1440), gap - 1},
      {"s2pro: the gap only", s2pro(20, 1440), gap},
      {"s2pro: half a sample into raw row 5", s2pro(20, 1440), gap + row * 5 + 7},
      {"s2pro: inside the block of raw rows 16 to 19", s2pro(20, 1440), gap + row * 17 + 100},
      {"s2pro: all but the unused end of the last raw row", s2pro(20, 1440), gap + row * 20 - 1},
      {"s3pro: half a sample into raw row 1", s3pro(2176, 3), 8704 + 3},
      {"s3pro: all but the last byte", s3pro(2176, 3), 3 * 8704 - 1},
      {"interleaved: inside a discarded row", interleaved(2944, 4), row * 2 + 10},
      {"interleaved: at the end of a discarded row", interleaved(2944, 4), row * 3},
      {"interleaved: half a sample into a kept row", interleaved(2944, 4), row * 3 + 5},
      {"interleaved: all but the last byte", interleaved(2944, 4), row * 8 - 1},
      {"interleaved: exactly the rows read", interleaved(2944, 4), -1},
      {"s3pro: exactly the rows read", s3pro(2176, 3), -1},
      {"s2pro: exactly the rows read", s2pro(20, 1440), -1},
      // Full-size rasters, cut far inside: the loaders read many raw rows at once.
      {"s2pro 2144 wide: half a sample into raw row 100", s2pro(2144, 1440),
       gap + row * 100 + 2881},
      {"s3pro 70 rows: inside raw row 45", s3pro(2176, 70), 8704 * 45 + 1001},
      {"f700: inside raw row 1500", interleaved(2944, 1084), row * 1500 + 77},
      {"f700: inside discarded raw row 1024", interleaved(2944, 1084), row * 1024 + 2},
      // The interleaved rows come in bands of whole pairs of raw rows as large as the block:
      // a cut where a band ends and one a sample into the next.
      {"f700: where the first band ends", interleaved(2944, 1084), band_bytes},
      {"f700: one sample into the second band", interleaved(2944, 1084), band_bytes + 2},
      {"f700: half a sample into the second band", interleaved(2944, 1084), band_bytes + 1},
      // Rows wider than any band are read one by one.
      {"interleaved 70000 wide: inside kept raw row 3", interleaved(70000, 3), 420000 + 333},
      {"interleaved 70000 wide: inside discarded raw row 2", interleaved(70000, 3), 280000 + 7},
  };
  const std::int64_t data_offset = 100;
  for (const Case& c : cases) {
    for (const order_case& o : both_orders) {
      SCOPED_TRACE(testing::Message() << c.name << " mark " << std::hex << o.mark);
      std::vector<std::uint8_t> bytes = sample_file(c.l, o.file, data_offset, 0);
      const std::int64_t full = 2 * static_cast<std::int64_t>(c.l.sample_count());
      const std::int64_t cut = c.cut < 0 ? full : c.cut;
      bytes.resize(static_cast<std::size_t>(data_offset + cut));
      input_state in(bytes);
      in.st.byte_order = o.mark;
      const auto raster = load(c.l, in, data_offset);
      EXPECT_TRUE(same_raster(c.l, raster, expected_raster(c.l, data_offset, in.input().size())));
      EXPECT_EQ(in.input().samples_missing(), cut < full);
    }
  }
}

TEST(LoadersTest, SamplePositionOutsideTheFileGivesZeros) {
  const sample_layout layouts[] = {s2pro(20, 1440), s3pro(2176, 2), interleaved(1472, 3)};
  // The file holds 4096 bytes of what would be samples.
  for (const sample_layout& l : layouts) {
    {
      SCOPED_TRACE(testing::Message() << name_of(l) << " in an empty file");
      input_state in(std::vector<std::uint8_t>{});
      const auto raster = load(l, in, 0);
      EXPECT_TRUE(
          std::all_of(raster.begin(), raster.end(), [](std::uint16_t s) { return s == 0; }));
      EXPECT_TRUE(in.input().samples_missing());
    }
    for (std::int64_t data_offset :
         {std::int64_t{-1}, std::int64_t{-8}, std::int64_t{INT32_MIN}, std::int64_t{4096},
          std::int64_t{5000}, std::int64_t{INT32_MAX}}) {
      SCOPED_TRACE(testing::Message() << name_of(l) << " at " << data_offset);
      input_state in(std::vector<std::uint8_t>(4096, 0x3C));
      const auto raster = load(l, in, data_offset);
      EXPECT_TRUE(
          std::all_of(raster.begin(), raster.end(), [](std::uint16_t s) { return s == 0; }));
      EXPECT_TRUE(in.input().samples_missing());
    }
  }
}

TEST(LoadersTest, IdentifiedFileWithItsSamplesOutsideLoadsZeros) {
  struct Case {
    const char* name;
    std::uint32_t data_offset;  // 0: the file's length
  };
  const Case cases[] = {
      {"before the start", 0xFFFFFFF0u}, {"at the end", 0}, {"behind the end", 0x00100000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::raf_file f = fixtures::raf_file::with_camera("FUJIFILM", "FinePix S5000");
    std::vector<std::uint8_t> bytes = f.bytes();
    const auto at = c.data_offset != 0 ? c.data_offset : static_cast<std::uint32_t>(bytes.size());
    bytes = byte_layout(order::big, bytes).be32_at(100, at).data;
    input_state in(bytes);
    testing::internal::CaptureStderr();
    const file_error status = identify_file(in.st);
    ASSERT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(status, file_error::none);
    std::vector<std::uint16_t> memory(in.st.sample_count(), std::uint16_t{0xBEEF});
    in.st.raster = memory.data();
    in.st.loader(in.st);
    const std::uint16_t* raster = in.st.raster;
    EXPECT_TRUE(
        std::all_of(raster, raster + in.st.sample_count(), [](std::uint16_t s) { return s == 0; }));
    EXPECT_TRUE(in.input().samples_missing());
  }
}

TEST(LoadersTest, NoRowsReadNothing) {
  for (const sample_layout& l : {s3pro(2176, 0), interleaved(2944, 0)}) {
    SCOPED_TRACE(name_of(l));
    input_state in(std::vector<std::uint8_t>(6000, 0x12));
    load(l, in, 64);
    EXPECT_EQ(in.input().position(), 64);
    EXPECT_FALSE(in.input().samples_missing());
  }
}

}  // namespace
}  // namespace tesmor
