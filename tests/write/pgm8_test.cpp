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

using test_writers::raster_state;
using test_writers::written_bytes;

// The BT.709 level of one sample at a finite, positive scale, as the format defines it.
unsigned reference_level(std::uint16_t sample, double scale) {
  const double r = static_cast<double>(sample) / scale;
  const double v = r <= 0.018 ? r * 4.5 * 256.0 : (std::pow(r, 0.45) * 1.099 - 0.099) * 256.0;
  return v >= 255.0 ? 255u : static_cast<unsigned>(v);
}

std::string header(int width, int height) {
  return "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

std::vector<std::uint16_t> ramp(std::size_t count, unsigned step) {
  std::vector<std::uint16_t> v;
  for (std::size_t i = 0; i < count; ++i) v.push_back(static_cast<std::uint16_t>(i * step));
  return v;
}

std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a,
                                     const std::vector<std::uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The white level shows in the bytes: every sample is written at its level against it.
// The ramps below the stopping bin do not move the white level but tell neighbouring
// levels apart.
TEST(Pgm8WriterTest, WhiteLevelIsLowerEdgeOfBinWhereTopCountPassesOnePercent) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<std::uint16_t> samples;
    int white_level;
  };
  const std::vector<Case> cases = {
      {"all samples 65535", 10, 10, std::vector<std::uint16_t>(100, 65535), 65520},
      {"100 samples, two at 65535", 10, 10, std::vector<std::uint16_t>(2, 65535) + ramp(98, 661),
       65520},
      {"100 samples, one at 65535 and one at 32768", 100, 1,
       std::vector<std::uint16_t>{65535, 32768} + ramp(98, 334), 32768},
      {"fewer than 100 samples: highest occupied bin", 6, 10,
       std::vector<std::uint16_t>{5000} + ramp(59, 84), 4992},
      {"a single sample", 1, 1, {4000}, 4000},
      // 3087360 samples give a threshold of 30873: the top bin holds exactly that many, so
      // the one sample below it sets the level; the rest sit in bin 0, where a count that
      // missed that sample would end, at level 0.
      {"2144 x 1440: threshold 30873", 2144, 1440,
       std::vector<std::uint16_t>(30873, 65535) + std::vector<std::uint16_t>{40000} +
           std::vector<std::uint16_t>(3087360 - 30874, 8),
       40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto st = raster_state(c.width, c.height, c.samples);
    const std::string bytes = written_bytes(write_pgm8, st);
    const std::string head = header(c.width, c.height);
    ASSERT_EQ(bytes.size(), head.size() + c.samples.size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
      const auto got = static_cast<unsigned char>(bytes[head.size() + i]);
      if (got != reference_level(c.samples[i], c.white_level) && wrong++ < 5) {
        ADD_FAILURE() << "sample " << i << " = " << c.samples[i] << " written as " << +got
                      << ", expected " << reference_level(c.samples[i], c.white_level);
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(Pgm8WriterTest, HeaderOf2144By1440IsSeventeenBytesBeforeEverySample) {
  auto st = raster_state(2144, 1440, std::vector<std::uint16_t>(std::size_t{2144} * 1440, 1000));
  const std::string bytes = written_bytes(write_pgm8, st);
  EXPECT_EQ(bytes.substr(0, 17), "P5\n2144 1440\n255\n");
  EXPECT_EQ(bytes.size(), 17u + 3087360u);
}

// 1000 samples (threshold 10): 20 at 4096 and two brighter probes put the white level at
// 4096; the other probes lie below it and leave it alone.
TEST(Pgm8WriterTest, LevelTableFollowsCurveForWhiteLevel4096) {
  const std::vector<std::uint16_t> probes = {0,    10,   73,   74,   1024, 2048,
                                             4063, 4064, 4095, 5000, 65535};
  std::vector<std::uint16_t> samples = probes + std::vector<std::uint16_t>(20, 4096);
  samples.resize(1000, 0);
  struct Case {
    float brightness;
    std::vector<unsigned> levels;  // of the probes, in order
  };
  const Case cases[] = {
      {1.0f, {0, 2, 20, 20, 125, 180, 254, 255, 255, 255, 255}},
      {2.0f, {0, 5, 37, 37, 180, 255, 255, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "brightness " << c.brightness);
    auto st = raster_state(40, 25, samples, c.brightness);
    const std::string bytes = written_bytes(write_pgm8, st);
    const std::size_t at = header(40, 25).size();
    for (std::size_t i = 0; i < probes.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(bytes.at(at + i)), c.levels[i])
          << "sample " << probes[i];
    }
  }
}

TEST(Pgm8WriterTest, LevelsNeverDecreaseAcrossEverySampleValue) {
  auto st = raster_state(256, 256, ramp(65536, 1), 1.5f);
  const std::string bytes = written_bytes(write_pgm8, st);
  const std::size_t at = header(256, 256).size();
  ASSERT_EQ(bytes.size(), at + 65536);
  EXPECT_EQ(bytes[at], '\0');
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 255u);
  for (std::size_t i = at + 1; i < bytes.size(); ++i) {
    ASSERT_LE(static_cast<unsigned char>(bytes[i - 1]), static_cast<unsigned char>(bytes[i]))
        << "sample " << i - at;
  }
}

// A scale of 0, infinity or NaN: a NaN ratio gives 0 and anything above 255 gives 255.
TEST(Pgm8WriterTest, DegenerateScalesGiveDefinedLevels) {
  struct Case {
    const char* name;
    float brightness;
    std::vector<std::uint16_t> samples;
    std::vector<unsigned> levels;
  };
  std::vector<std::uint16_t> hidden(200, 0);
  hidden[0] = hidden[1] = 60000;
  hidden[2] = 7;
  std::vector<unsigned> hidden_levels(200, 0);
  hidden_levels[0] = hidden_levels[1] = hidden_levels[2] = 255;
  const std::vector<Case> cases = {
      {"white level 0: every sample in bin 0", 1.0f, {0, 5, 15, 0}, {0, 255, 255, 0}},
      {"white level 0: bright samples within the threshold", 1.0f, hidden, hidden_levels},
      {"brightness 0: infinite scale", 0.0f, {0, 100, 65535}, {0, 0, 0}},
      {"brightness 0 and white level 0", 0.0f, {0, 3}, {0, 0}},
      {"infinite brightness: scale 0", INFINITY, {0, 1, 65535}, {0, 255, 255}},
      {"NaN brightness", NAN, {0, 1, 65535}, {0, 0, 0}},
      {"largest float brightness", FLT_MAX, {0, 1, 65535}, {0, 255, 255}},
      {"smallest brightness: scale overflows to infinity", 0x1p-149f, {0, 1, 65535}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = static_cast<int>(c.samples.size());
    auto st = raster_state(width, 1, c.samples, c.brightness);
    const std::string bytes = written_bytes(write_pgm8, st);
    const std::size_t at = header(width, 1).size();
    ASSERT_EQ(bytes.size(), at + c.samples.size());
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(bytes[at + i]), c.levels[i]) << "sample " << i;
    }
  }
}

// A raster larger than any buffer the writer might use on the way: dark samples with a
// bright one at every position that is a multiple of 37 or 41 (about 5%), so that the white
// level is 65520 and every byte is 0 or 255 in a pattern that shows a lost, doubled or
// shifted stretch.
TEST(Pgm8WriterTest, LargeRasterArrivesWholeAndInOrder) {
  const int width = 1001, height = 1000;
  std::vector<std::uint16_t> in(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < in.size(); ++i)
    in[i] = i % 37 == 0 || i % 41 == 0 ? std::uint16_t{65535} : std::uint16_t{0};
  auto st = raster_state(width, height, in);
  const std::string bytes = written_bytes(write_pgm8, st);
  const std::string head = header(width, height);
  ASSERT_EQ(bytes.size(), head.size() + in.size());
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    wrong += static_cast<unsigned char>(bytes[head.size() + i]) != (in[i] != 0 ? 255u : 0u);
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace tesmor
