#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "capture.hpp"
#include "write/writers.hpp"

namespace tesmor {
namespace {

using test_writers::be16_at;
using test_writers::raster_state;
using test_writers::written_bytes;

TEST(Pgm16WriterTest, HeaderThenBigEndianSamplesRowAfterRow) {
  auto st = raster_state(3, 2, {0x1234, 0x0000, 0xFFFF, 0x00FF, 0xFF00, 0xABCD});
  const std::string expected = std::string("P5\n3 2\n65535\n") +
                               std::string("\x12\x34\x00\x00\xFF\xFF\x00\xFF\xFF\x00\xAB\xCD", 12);
  EXPECT_EQ(written_bytes(write_pgm16, st), expected);
}

// Readers skip white space after the header's maximum value only once: the first sample
// byte must follow that single line feed even when it looks like white space itself.
TEST(Pgm16WriterTest, FirstSampleByteFollowsHeaderEvenWhenItIsWhiteSpace) {
  auto st = raster_state(2, 1, {0x0A20, 0x0D09});
  EXPECT_EQ(written_bytes(write_pgm16, st), std::string("P5\n2 1\n65535\n\n \r\t"));
}

// Both 16-bit writers scale alike: the exact double product, truncated, 65535 at most,
// and 0 for a product that is not a number.
TEST(SixteenBitScalingTest, ProductIsTruncatedAndLimitedInBothWriters) {
  struct Sample {
    std::uint16_t in;
    unsigned out;
  };
  struct Case {
    const char* name;
    float brightness;
    std::vector<Sample> samples;
  };
  const std::vector<Case> cases = {
      {"1.0 keeps every sample", 1.0f, {{0x1234, 0x1234}, {65535, 65535}, {0, 0}, {1, 1}}},
      {"0.5 drops the fraction", 0.5f, {{3, 1}, {1, 0}, {65535, 32767}}},
      {"2.0 doubles up to the limit",
       2.0f,
       {{40000, 65535}, {32767, 65534}, {32768, 65535}, {100, 200}}},
      {"1.99 never rounds up", 1.99f, {{1, 1}, {2, 3}}},
      // Around 1 the writers may skip the table: these pin where every sample stops keeping
      // its value.
      {"just below 1 loses a level", 0x1.fffffep-1f, {{1, 0}, {65535, 65534}, {0x1234, 0x1233}}},
      {"just above 1 keeps every sample", 0x1.000002p+0f, {{1, 1}, {65534, 65534}, {65535, 65535}}},
      {"largest that keeps every sample", 0x1.0001p+0f, {{65534, 65534}, {32767, 32767}}},
      {"next above moves 65534 up", 0x1.000102p+0f, {{65534, 65535}, {32767, 32767}, {1, 1}}},
      // The double product is 65294.9998; a float product would round it to 65295.
      {"product exact in double", 0x1.fe1ffep-1f, {{65535, 65294}}},
      {"huge brightness", 1e30f, {{1, 65535}, {65535, 65535}, {0, 0}}},
      {"largest float brightness", FLT_MAX, {{65535, 65535}, {0, 0}}},
      {"brightness 0", 0.0f, {{65535, 0}, {1, 0}, {0, 0}}},
      {"infinite brightness: zero times infinity is 0",
       INFINITY,
       {{0, 0}, {1, 65535}, {65535, 65535}}},
      {"NaN brightness", NAN, {{0, 0}, {1, 0}, {65535, 0}}},
  };
  struct Writer {
    const char* name;
    writer_fn write;
    std::size_t header_size;
  };
  const Writer writers[] = {{"write_pgm16", write_pgm16, 0}, {"write_psd", write_psd, 40}};
  for (const Writer& w : writers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << w.name << ": " << c.name);
      std::vector<std::uint16_t> in;
      for (const Sample& s : c.samples) in.push_back(s.in);
      const int width = static_cast<int>(in.size());
      auto st = raster_state(width, 1, in, c.brightness);
      const std::string bytes = written_bytes(w.write, st);
      const std::size_t at = w.header_size != 0
                                 ? w.header_size
                                 : ("P5\n" + std::to_string(width) + " 1\n65535\n").size();
      ASSERT_EQ(bytes.size(), at + 2 * in.size());
      for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(be16_at(bytes, at, i), c.samples[i].out) << "sample " << c.samples[i].in;
      }
    }
  }
}

// Rasters larger than any buffer a writer might use on the way, with every sample value in
// a pattern that shows a lost, doubled or shifted stretch; at brightness 1 and at a
// brightness that changes every sample. The output goes out in blocks: 1001 x 523 has a
// header of even length, 1001 x 1000 one of odd length, so that there a sample's two bytes
// fall on both sides of every block end.
TEST(SixteenBitScalingTest, LargeRasterArrivesWholeAndInOrder) {
  struct Shape {
    int width, height;
    std::string pgm_header;
  };
  const Shape shapes[] = {{1001, 523, "P5\n1001 523\n65535\n"},
                          {1001, 1000, "P5\n1001 1000\n65535\n"}};
  for (const Shape& shape : shapes) {
    std::vector<std::uint16_t> in;
    const int count = shape.width * shape.height;
    in.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) in.push_back(static_cast<std::uint16_t>(i * 7 + i / 65536));
    const std::pair<writer_fn, std::string> writers[] = {{write_pgm16, shape.pgm_header},
                                                         {write_psd, ""}};
    for (const auto& [write, head] : writers) {
      for (const float brightness : {1.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message()
                     << (head.empty() ? "write_psd" : "write_pgm16") << " " << shape.width << "x"
                     << shape.height << " at " << brightness);
        auto st = raster_state(shape.width, shape.height, in, brightness);
        const std::string bytes = written_bytes(write, st);
        const std::size_t at = head.empty() ? 40 : head.size();
        ASSERT_EQ(bytes.size(), at + 2 * in.size());
        EXPECT_EQ(bytes.substr(0, head.size()), head);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
          wrong += be16_at(bytes, at, i) !=
                   static_cast<unsigned>(static_cast<float>(in[i]) * brightness);
        }
        EXPECT_EQ(wrong, 0u);
      }
    }
  }
}

}  // namespace
}  // namespace tesmor
