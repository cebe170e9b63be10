#include "write/white_level.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace tesmor {
namespace {

// The white level as defined: every sample counted in its bin of 16 values, then the bins
// summed from the top until the sum passes 1% of the samples; bin 0 never counts.
std::int32_t defined_white_level(const std::vector<std::uint16_t>& samples) {
  std::array<std::uint64_t, 4096> bins{};
  for (const std::uint16_t s : samples) ++bins[s >> 4];
  const auto threshold = static_cast<std::uint64_t>(0.01 * static_cast<double>(samples.size()));
  std::uint64_t total = 0;
  for (int bin = 4095; bin >= 1; --bin) {
    total += bins[static_cast<std::size_t>(bin)];
    if (total > threshold) return bin * 16;
  }
  return 0;
}

constexpr std::size_t probe_stride = 4093;  // the writer looks at 64 samples out of these
constexpr std::size_t count = 300000;       // threshold 3000

// The counts start with what an earlier file left in them, which must not matter.
std::int32_t level_of(const std::vector<std::uint16_t>& samples) {
  static white_level_counts counts;
  counts.fill(1000003);
  return white_level(samples.data(), samples.size(), counts);
}

// Rasters built so that the answer is known from how they are made. Some put the bright
// samples where a look at part of the raster sees more or fewer of them than there are.
TEST(WhiteLevelTest, BrightestOnePercentSetsTheLevelWhereverItLies) {
  struct Case {
    const char* what;
    std::function<std::uint16_t(std::size_t)> sample_at;
    std::int32_t level;
  };
  const auto in_probe = [](std::size_t i) { return i % probe_stride < 64; };
  const Case cases[] = {
      {"every 50th sample bright", [](std::size_t i) { return i % 50 == 0 ? 5000 : 100; }, 4992},
      {"bright samples only where the probe does not look",
       [&](std::size_t i) { return !in_probe(i) && i % 50 == 0 ? 5000 : 100; }, 4992},
      {"the probe sees only bright samples, too few to count: the next bin down sets the level",
       [&](std::size_t i) -> std::uint16_t {
         if (in_probe(i)) return i % probe_stride < 32 ? 9000 : 100;  // 0.78% of all
         return i % 200 == 7 ? 2000 : 100;                            // about 0.5%
       },
       2000},
      {"exactly 1% above is not more than 1%: the next bin sets the level",
       [](std::size_t i) -> std::uint16_t {
         if (i < 3000) return 8000;
         return i == count - 1 ? 7000 : 100;
       },
       6992},
      {"one sample more than 1% at full scale", [](std::size_t i) { return i <= 3000 ? 65535 : 0; },
       65520},
      {"nothing above the lowest bin", [](std::size_t i) { return i % 16; }, 0},
      {"a ramp over every value", [](std::size_t i) { return i % 65536; }, 64784},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = c.sample_at(i);
    EXPECT_EQ(defined_white_level(samples), c.level);  // the case is what it says
    EXPECT_EQ(level_of(samples), c.level);
  }
}

// Scenes of many kinds, sizes and widths, each against the definition.
TEST(WhiteLevelTest, AgreesWithEverySampleCountedOnVariedScenes) {
  std::mt19937 random(20261220);
  const std::size_t widths[] = {1472, 2048, 2176, 2944, 4093, 4096};
  for (const std::size_t width : widths) {
    for (const std::size_t rows : {std::size_t{20}, std::size_t{61}, std::size_t{300}}) {
      for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(testing::Message() << width << " x " << rows << ", kind " << kind);
        std::uniform_int_distribution<int> noise(0, 400);
        const int spot_x = static_cast<int>(random() % width);
        const int spot_y = static_cast<int>(random() % rows);
        std::vector<std::uint16_t> samples(width * rows);
        for (std::size_t y = 0; y < rows; ++y) {
          for (std::size_t x = 0; x < width; ++x) {
            int v = 800 + noise(random);
            const int dx = static_cast<int>(x) - spot_x;
            const int dy = static_cast<int>(y) - spot_y;
            if (kind == 0 && dx * dx + dy * dy < 900) v = 12000 + noise(random);  // one spot
            if (kind == 1 && x % 64 < 2) v = 9000 + noise(random);                // columns
            if (kind == 2 && random() % 97 == 0) v = 6000 + noise(random) * 10;   // scattered
            if (kind == 3) v = static_cast<int>(x * 16 + y) % 4000;               // gradient
            samples[y * width + x] = static_cast<std::uint16_t>(v);
          }
        }
        EXPECT_EQ(level_of(samples), defined_white_level(samples));
      }
    }
  }
}

}  // namespace
}  // namespace tesmor
