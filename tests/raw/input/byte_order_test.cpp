/*
 * Checks how 16-bit and 32-bit numbers are read under each byte order mark, what reads give at or
 * outside the ends of the input, and when samples need swapping. The tests set the mark in the
 * state by hand before the first read, since the readers consult it on each call.
 */
#include "raw/input/byte_order.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "input_state.hpp"

namespace tesmor {
namespace {

using fixtures::input_state;
using bytes = std::vector<std::uint8_t>;

// Only "II" is little-endian; every other mark, and the 0 of a fresh record, is big-endian.
struct order_case {
  std::uint16_t mark;
  bool little;
};
// The mixed marks share one byte with "II", so a check of only half the mark would be caught.
constexpr order_case order_cases[] = {
    {0x4949, true},  {0x4D4D, false}, {0x0000, false},
    {0x494D, false}, {0x4D49, false}, {0x4948, false},
};

TEST(ByteOrderTest, ReadU16TakesTheFirstByteAsLowOnlyForII) {
  for (const order_case& c : order_cases) {
    SCOPED_TRACE(c.mark);
    input_state in(bytes{0x12, 0x34});
    in.st.byte_order = c.mark;
    EXPECT_EQ(read_u16(in.st), c.little ? 0x3412 : 0x1234);
  }
}

TEST(ByteOrderTest, ReadI32IsSignedAndFollowsTheMark) {
  struct Case {
    bytes data;
    std::uint32_t little, big;
  };
  // The last row read as II gives 0x80000000, the most negative value, which shows that the top
  // bit is taken as the sign.
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0x08}, 0x08000000u, 8u},
      {{0x12, 0x34, 0x56, 0x78}, 0x78563412u, 0x12345678u},
      {{0xFE, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFEu, 0xFEFFFFFFu},
      {{0x00, 0x00, 0x00, 0x80}, 0x80000000u, 0x00000080u},
  };
  for (const Case& c : cases) {
    for (const order_case& o : order_cases) {
      SCOPED_TRACE(testing::Message() << std::hex << c.little << " mark " << o.mark);
      input_state in(c.data);
      in.st.byte_order = o.mark;
      EXPECT_EQ(read_i32(in.st), static_cast<std::int32_t>(o.little ? c.little : c.big));
    }
  }
}

TEST(ByteOrderTest, BytesMissingAtEndOfFileReadAsFF) {
  struct Case {
    bytes data;
    std::uint16_t u16_little, u16_big;
    std::uint32_t u32_little, u32_big;
  };
  // A missing byte becomes FF in its own place: a lone 0x12 is the low byte under II, giving
  // 0xFF12, and the high byte under MM, giving 0x12FF.
  const Case cases[] = {
      {{}, 0xFFFF, 0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {{0x12}, 0xFF12, 0x12FF, 0xFFFFFF12u, 0x12FFFFFFu},
      {{0x01, 0x02, 0x03}, 0x0201, 0x0102, 0xFF030201u, 0x010203FFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    for (bool little : {true, false}) {
      {
        input_state in(c.data);
        in.st.byte_order = little ? 0x4949 : 0x4D4D;
        EXPECT_EQ(read_u16(in.st), little ? c.u16_little : c.u16_big);
      }
      // A fresh input is needed because the 16-bit read has already used up the bytes.
      input_state in(c.data);
      in.st.byte_order = little ? 0x4949 : 0x4D4D;
      EXPECT_EQ(read_i32(in.st), static_cast<std::int32_t>(little ? c.u32_little : c.u32_big));
      // Once at the end, every further read gives all ones.
      EXPECT_EQ(read_u16(in.st), 0xFFFF);
    }
  }
}

TEST(ByteOrderTest, SeekBeforeTheStartLeavesNothingToRead) {
  for (std::int64_t offset : {std::int64_t{-1}, std::int64_t{-16}, std::int64_t{INT32_MIN}}) {
    SCOPED_TRACE(offset);
    input_state in(bytes{0x12, 0x34, 0x56, 0x78});
    in.input().seek(offset);
    // Were the position moved to 0 instead, this would read 0x1234.
    EXPECT_EQ(read_u16(in.st), 0xFFFF);
    EXPECT_EQ(in.input().get(), -1);
  }
}

TEST(ByteOrderTest, SamplesAreSwappedExactlyWhenTheFileOrderIsNotTheHosts) {
  for (const order_case& c : order_cases) {
    SCOPED_TRACE(c.mark);
    input_state in(bytes{});
    in.st.byte_order = c.mark;
    EXPECT_EQ(stored_in_host_order(in.st),
              c.little == (std::endian::native == std::endian::little));
  }
  // The third sample lies behind the count of 2 and must stay unchanged.
  std::uint16_t samples[] = {0x1234, 0x00FF, 0xA00F};
  swap_sample_bytes(samples, 2);
  EXPECT_EQ(samples[0], 0x3412);
  EXPECT_EQ(samples[1], 0xFF00);
  EXPECT_EQ(samples[2], 0xA00F) << "swapped past the count";
}

}  // namespace
}  // namespace tesmor
