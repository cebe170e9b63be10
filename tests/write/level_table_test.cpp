#include "write/level_table.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tesmor {
namespace {

// The table as the curve defines it, one evaluation per sample value up to the first 255.
level_table reference_table(float scale) {
  level_table table{};
  table.fill(255);
  const double s = scale;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double r = static_cast<double>(i) / s;
    const double v = r <= 0.018 ? r * 4.5 * 256.0 : (std::pow(r, 0.45) * 1.099 - 0.099) * 256.0;
    table[i] = !(v >= 0.0) ? 0 : v >= 255.0 ? 255 : static_cast<std::uint8_t>(v);
    if (table[i] == 255) break;
  }
  return table;
}

// Scales and their float neighbours, so that a boundary rounded the other way shows.
void add_with_neighbours(std::vector<float>& scales, float scale) {
  float below = scale;
  float above = scale;
  scales.push_back(scale);
  for (int step = 0; step < 2; ++step) {
    below = std::nextafter(below, 0.0f);
    above = std::nextafter(above, INFINITY);
    scales.push_back(below);
    scales.push_back(above);
  }
}

std::vector<float> scales_to_compare() {
  std::vector<float> scales;
  // White levels at brightness 1: every small one, and a spread of the larger ones.
  for (int white = 16; white <= 1024; white += 16) scales.push_back(static_cast<float>(white));
  for (int white = 1040; white <= 65520; white += 16 * 41) {
    scales.push_back(static_cast<float>(white));
  }
  // Brightness values that make awkward quotients of the largest white level.
  for (const float brightness : {0.001f, 0.1f, 0.3f, 0.7f, 1.3f, 1.7f, 2.5f, 3.0f, 7.77f, 10.0f,
                                 100.0f, 1000.0f, 12345.678f}) {
    add_with_neighbours(scales, 65520.0f / brightness);
  }
  // Sample value 18 at scale 1000 is 0.018 exactly, the end of the linear part; 1152 puts
  // linear-part levels on whole numbers; the others are powers of two and near them.
  for (const float scale : {1000.0f, 2000.0f, 4000.0f, 16000.0f, 1152.0f, 2304.0f, 576.0f, 11520.0f,
                            4096.0f, 65536.0f, 1.0f, 0.5f, 3.0f, 17.0f, 255.0f}) {
    add_with_neighbours(scales, scale);
  }
  // A logarithmic sweep from 1 to 10^6.
  for (int k = 0; k <= 120; ++k) scales.push_back(std::pow(10.0f, static_cast<float>(k) / 20.0f));
  // Far outside what an image gives, and the scales of degenerate brightness and white levels.
  for (const float scale : {1e-30f, FLT_MIN, 1e-3f, 1e7f, 1e30f, FLT_MAX, 0.0f, INFINITY, NAN}) {
    scales.push_back(scale);
  }
  return scales;
}

TEST(LevelTableTest, EveryEntryEqualsTheCurveAtThatSampleValue) {
  for (const float scale : scales_to_compare()) {
    SCOPED_TRACE(testing::Message() << "scale " << std::hexfloat << scale << " ("
                                    << std::defaultfloat << scale << ")");
    level_table table;
    table.fill(0xAA);  // a table left from another scale must not show through
    fill_level_table(scale, table);
    const level_table expected = reference_table(scale);
    std::size_t wrong = 0;
    std::size_t first_wrong = 0;
    for (std::size_t i = table.size(); i-- > 0;) {
      if (table[i] != expected[i]) {
        ++wrong;
        first_wrong = i;
      }
    }
    ASSERT_EQ(wrong, 0u) << "first at sample " << first_wrong << ": "
                         << unsigned{table[first_wrong]} << " for "
                         << unsigned{expected[first_wrong]};
  }
}

}  // namespace
}  // namespace tesmor
