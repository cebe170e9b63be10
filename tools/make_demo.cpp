// Writes the demonstration file of the quick start: a small "FinePix S3Pro" raw file (its
// height follows from its size) whose green channel is a test chart with a smooth ramp, a
// step wedge of sixteen patches and line pairs that get finer to the right.
#include <cmath>
#include <cstdio>

#include "raf_builder.hpp"

namespace {

constexpr int chart_width = 2176;
constexpr int chart_height = 48;
constexpr int band = chart_height / 3;
constexpr int full_scale = 4000;  // 12-bit sensor values with a little headroom

std::uint16_t chart(int row, int col) {
  const double x = static_cast<double>(col) / (chart_width - 1);
  if (row < band) return static_cast<std::uint16_t>(std::lround(x * full_scale));
  if (row < 2 * band) {
    const int patch = col * 16 / chart_width;
    return static_cast<std::uint16_t>(patch * full_scale / 15);
  }
  // Line pairs whose period shrinks steadily from 64 samples at the left to 2 at the right:
  // the phase is the integral of the frequency (1/64) * 32^x over the columns.
  const double span = chart_width - 1;
  const double phase = span / (64.0 * std::log(32.0)) * (std::pow(32.0, x) - 1.0);
  const bool bright = phase - std::floor(phase) < 0.5;
  return static_cast<std::uint16_t>(bright ? full_scale * 9 / 10 : full_scale / 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo OUTPUT.raf\n");
    return 2;
  }
  using namespace tesmor::fixtures;
  const raf_file file = camera_file(shape_named("FinePix S3Pro"), order::big, chart, chart_height);
  write_file(argv[1], file.bytes());
  return 0;
}
