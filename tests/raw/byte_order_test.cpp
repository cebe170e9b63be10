/*
 * Checks how 16-bit values, 32-bit values and runs of samples come out of a file in the byte order
 * that the state's mark names. Each case wraps its bytes in a new input_state, sets byte_order
 * before the first read, and compares results with values worked out by hand. The reads share one
 * file position, so their order within a case matters. Running out of data shows differently by
 * path: single values are filled up with FF bytes, while samples become 0 and raise
 * samples_missing.
 */
#include "raw/byte_order.hpp"

#include <gtest/gtest.h>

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
// The last three marks each come close to 0x4949: two share one of its bytes and 0x4948 differs in
// a single bit, so comparing only half of the mark would fail here.
constexpr order_case order_cases[] = {
    {0x4949, true},  {0x4D4D, false}, {0x0000, false},
    {0x494D, false}, {0x4D49, false}, {0x4948, false},
};

TEST(ByteOrderTest, ReadU16TakesTheFirstByteAsLowOnlyForII) {
  for (const order_case& c : order_cases) {
    SCOPED_TRACE(c.mark);
    input_state in(bytes{0x12, 0x34});
    in.st.byte_order = c.mark;
    EXPECT_EQ(read_u16(in.st, in.file()), c.little ? 0x3412 : 0x1234);
  }
}

TEST(ByteOrderTest, ReadU32IsSignedAndFollowsTheMark) {
  struct Case {
    bytes data;
    std::uint32_t little, big;
  };
  // Expected values are written unsigned and cast to signed at the comparison: FE FF FF FF is
  // 0xFFFFFFFE, or -2, under "II" and 0xFEFFFFFF, or -16777217, under the other marks.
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
      EXPECT_EQ(read_u32(in.st, in.file()), static_cast<std::int32_t>(o.little ? c.little : c.big));
    }
  }
}

TEST(ByteOrderTest, BytesMissingAtEndOfFileReadAsFF) {
  struct Case {
    bytes data;
    std::uint16_t u16_little, u16_big;
    std::uint32_t u32_little, u32_big;
  };
  // A missing byte keeps its place in the value: after the lone 0x12 it is the high byte in
  // little-endian order, giving 0xFF12, and the low byte in big-endian order, giving 0x12FF.
  const Case cases[] = {
      {{}, 0xFFFF, 0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {{0x12}, 0xFF12, 0x12FF, 0xFFFFFF12u, 0x12FFFFFFu},
      {{0x01, 0x02, 0x03}, 0x0201, 0x0102, 0xFF030201u, 0x010203FFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    for (bool little : {true, false}) {
      {
        // The 16-bit read gets an input of its own, since it would otherwise use up bytes that the
        // 32-bit read below expects.
        input_state in(c.data);
        in.st.byte_order = little ? 0x4949 : 0x4D4D;
        EXPECT_EQ(read_u16(in.st, in.file()), little ? c.u16_little : c.u16_big);
      }
      input_state in(c.data);
      in.st.byte_order = little ? 0x4949 : 0x4D4D;
      EXPECT_EQ(read_u32(in.st, in.file()),
                static_cast<std::int32_t>(little ? c.u32_little : c.u32_big));
      // Once at the end, every further read gives all ones.
      EXPECT_EQ(read_u16(in.st, in.file()), 0xFFFF);
    }
  }
}

TEST(ByteOrderTest, ReadSamplesGivesHostOrderForEitherFileOrder) {
  for (const order_case& c : order_cases) {
    SCOPED_TRACE(c.mark);
    input_state in(bytes{0x12, 0x34, 0x0F, 0xA0, 0xFF, 0x00});
    in.st.byte_order = c.mark;
    std::uint16_t buffer[3] = {};
    read_samples(in.st, buffer, 3);
    const std::vector<std::uint16_t> expected =
        c.little ? std::vector<std::uint16_t>{0x3412, 0xA00F, 0x00FF}
                 : std::vector<std::uint16_t>{0x1234, 0x0FA0, 0xFF00};
    EXPECT_EQ(std::vector<std::uint16_t>(buffer, buffer + 3), expected);
    // Six bytes are exactly three samples; reaching the end without asking for more does not count
    // as missing.
    EXPECT_FALSE(in.st.samples_missing);
  }
}

TEST(ByteOrderTest, ShortReadZeroFillsAndCountsOnlyWholeSamples) {
  struct Case {
    std::size_t file_bytes;  // of 0x11 0x22 0x33 0x44 0x55 0x66
    std::size_t supplied;    // samples that arrive whole
  };
  // An odd byte at the end is dropped, not padded: with 3 bytes, sample 0 is whole and sample 1
  // reads as 0.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}, {6, 3}};
  const bytes all = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  for (const Case& c : cases) {
    for (bool little : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.file_bytes << " bytes, little " << little);
      input_state in(bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.file_bytes)));
      in.st.byte_order = little ? 0x4949 : 0x4D4D;
      // The nonzero pattern makes the zero fill visible, and the fifth element guards the memory
      // behind the four samples asked for.
      std::uint16_t buffer[5] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
      read_samples(in.st, buffer, 4);
      const std::uint16_t whole[3] = {static_cast<std::uint16_t>(little ? 0x2211 : 0x1122),
                                      static_cast<std::uint16_t>(little ? 0x4433 : 0x3344),
                                      static_cast<std::uint16_t>(little ? 0x6655 : 0x5566)};
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer[i], i < c.supplied ? whole[i] : 0) << "sample " << i;
      }
      EXPECT_EQ(buffer[4], 0xAAAA) << "written past the count";
      // Four samples need 8 bytes and the longest file here has 6, so the flag is due in every
      // case.
      EXPECT_TRUE(in.st.samples_missing);
    }
  }
}

TEST(ByteOrderTest, MissingSamplesStayRaisedAfterLaterFullReads) {
  input_state in(bytes{0x01, 0x02, 0x03, 0x04});
  std::uint16_t buffer[2];
  read_samples(in.st, buffer, 0);
  EXPECT_FALSE(in.st.samples_missing);
  read_samples(in.st, buffer, 1);
  EXPECT_FALSE(in.st.samples_missing);
  read_samples(in.st, buffer, 2);
  EXPECT_TRUE(in.st.samples_missing);
  // No mark was set, so the bytes 03 04 left after the first sample read as big-endian. The second
  // sample asked for is what raised the flag.
  EXPECT_EQ(buffer[0], 0x0304);
  seek_to(in.file(), 0);
  read_samples(in.st, buffer, 2);
  EXPECT_TRUE(in.st.samples_missing);
}

TEST(ByteOrderTest, SkipSamplesRaisesMissingOnlyPastTheEnd) {
  // The end itself is still allowed: 4 + 2 * 3 = 10 raises nothing, but 9 + 2 * 1 = 11 does. The
  // position moves by the full distance either way.
  struct Case {
    std::int64_t start, count;
    bool missing;
  };
  // A file of 10 bytes: five samples.
  const Case cases[] = {{0, 0, false}, {0, 5, false},  {4, 3, false}, {0, 6, true},
                        {9, 1, true},  {10, 0, false}, {20, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.count);
    input_state in(bytes(10, 0x5A));
    seek_to(in.file(), c.start);
    skip_samples(in.st, c.count);
    EXPECT_EQ(in.st.samples_missing, c.missing);
    EXPECT_EQ(ftello(in.file()), c.start + 2 * c.count);
  }
}

TEST(ByteOrderTest, SeekBeforeTheStartLeavesNothingToRead) {
  for (std::int64_t offset : {std::int64_t{-1}, std::int64_t{-16}, std::int64_t{INT32_MIN}}) {
    SCOPED_TRACE(offset);
    input_state in(bytes{0x12, 0x34, 0x56, 0x78});
    seek_to(in.file(), offset);
    // If the position had stayed at 0, this would read 0x3412 or 0x1234 instead.
    EXPECT_EQ(read_u16(in.st, in.file()), 0xFFFF);
    std::uint16_t sample = 0xAAAA;
    read_samples(in.st, &sample, 1);
    EXPECT_EQ(sample, 0);
    EXPECT_TRUE(in.st.samples_missing);
  }
}

}  // namespace
}  // namespace tesmor
