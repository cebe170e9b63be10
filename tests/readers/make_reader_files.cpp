// Writes the raw files that the reader checks convert, each beside the raster that an outside
// image reader must find in the converted image, as a plain (text) PGM:
//
//   levels.raf, levels-8bit.pgm    greens whose 8-bit levels are known without the converter
//   values.raf, values-16bit.pgm   greens of all kinds of high and low bytes, for -4 and -3
//   codes.raf                      a Make of terminal escape codes, DEL and UTF-8 bytes
//
// All are short "FinePix S3Pro" files, whose height follows from their size.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "raf_builder.hpp"

namespace {

using namespace tesmor::fixtures;
namespace fs = std::filesystem;

constexpr int width = 2176;  // the S3Pro's raster width

// Green values and their 8-bit levels when the white level is 4096 and the brightness 1.0:
// the BT.709 curve times 256, truncated and limited to 255, on both sides of its knee
// (73 is still linear, 74 already on the power segment) and of full scale (4064).
struct known_level {
  std::uint16_t green;
  int level;
};
constexpr known_level known_levels[] = {
    {0, 0},      {10, 2},     {73, 20},    {74, 20},    {1024, 125},
    {2048, 180}, {4063, 254}, {4064, 255}, {4096, 255},
};
constexpr int known_count = sizeof known_levels / sizeof known_levels[0];
constexpr int levels_height = 4;
// 40 samples at 65535 stay below 1% of the 8704 samples, so the walk down the histogram
// passes them and stops at the many samples of 4096: the white level is 4096.
constexpr int clipped_samples = 40;

int level_index(int row, int col) { return (col + 3 * row) % known_count; }

std::uint16_t levels_green(int row, int col) {
  if (row == 0 && col < clipped_samples) return 65535;
  return known_levels[level_index(row, col)].green;
}

int levels_level(int row, int col) {
  if (row == 0 && col < clipped_samples) return 255;
  return known_levels[level_index(row, col)].level;
}

// Distinct high and low bytes everywhere, and the extremes at the start of the first row, so
// that a reader with the wrong byte order, row order or sample count cannot match.
constexpr int values_height = 3;
std::uint16_t values_green(int row, int col) {
  constexpr std::uint16_t corners[] = {0, 65535, 0x00FF, 0xFF00, 0x1234, 0x0001, 0x8000};
  if (row == 0 && col < 7) return corners[col];
  const auto index = static_cast<std::uint32_t>(row * width + col);
  return static_cast<std::uint16_t>(index * 40503u + 0x2345u);
}

// A Make that would clear a terminal, ring its bell and colour what follows, were its bytes
// printed as they are.
constexpr const char* codes_make = "\x1B[2J\aFUJI\x1B[31mFILM\x7F caf\xC3\xA9";

void write_plain_pgm(const fs::path& path, int height, int maxval,
                     const std::function<int(int, int)>& value) {
  std::ofstream out(path, std::ios::trunc);
  out << "P2\n" << width << ' ' << height << '\n' << maxval << '\n';
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) out << value(row, col) << '\n';
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_reader_files DIRECTORY\n");
    return 2;
  }
  const fs::path dir = argv[1];
  try {
    fs::create_directories(dir);
    write_file(
        dir / "levels.raf",
        camera_file(shape_named("FinePix S3Pro"), order::big, levels_green, levels_height).bytes());
    write_plain_pgm(dir / "levels-8bit.pgm", levels_height, 255, levels_level);
    write_file(dir / "values.raf",
               camera_file(shape_named("FinePix S3Pro"), order::little, values_green, values_height)
                   .bytes());
    write_plain_pgm(dir / "values-16bit.pgm", values_height, 65535,
                    [](int row, int col) { return values_green(row, col); });
    raf_file codes = raf_file::with_camera(codes_make, "FinePix S3Pro");
    codes.samples = raw_samples(layout::s3pro, width, 2, levels_green,
                                [](std::size_t) { return std::uint16_t{0}; });
    write_file(dir / "codes.raf", codes.bytes());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_reader_files: %s\n", e.what());
    return 1;
  }
  return 0;
}
