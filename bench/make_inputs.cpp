// Writes the benchmark's inputs: one full-size raw file for each sample layout of the
// supported cameras, in both byte orders, plus an S3Pro of twice the rows so that the table
// shows how the cost grows with the image, and an S3Pro of one row. The samples look like a
// sensor's: a smooth scene with edges and texture, a little noise, a black level, and 12 to
// 14 significant bits. With --writers it prints every writer for bench/run.sh instead, a
// line each: the words that choose it, its output's extension, and 1 if it holds the whole
// file in memory.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "raf_builder.hpp"
#include "writer_rows.hpp"

namespace {

using namespace tesmor::fixtures;

struct input {
  const char* name;
  const char* model;
  int s3pro_rows;  // final raster rows, S3Pro only
  int bits;        // significant bits of the sensor
};

constexpr input inputs[] = {
    {"s2pro", "FinePixS2Pro", 0, 12},        {"s3pro", "FinePix S3Pro", 1440, 14},
    {"s3pro-2x", "FinePix S3Pro", 2880, 14}, {"s5000", "FinePix S5000", 0, 12},
    {"s7000", "FinePix S7000", 0, 12},       {"f700", "FinePix F700", 0, 12},
};

std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// A scene of full-scale level max: a diagonal ramp, a bright disc and fine stripes, over
// a black level of 1/64 of full scale, with noise of a few levels.
std::uint16_t scene(int row, int col, std::uint32_t salt, int max) {
  const double x = col / 2944.0;
  const double y = row / 2944.0;
  double level = 0.15 + 0.5 * (x + y) / 2.0;
  const double dx = x - 0.45;
  const double dy = y - 0.3;
  if (dx * dx + dy * dy < 0.02) level += 0.3;
  if ((col / 7 + row / 11) % 5 == 0) level *= 0.8;
  const auto noise = static_cast<int>(
      mix(static_cast<std::uint32_t>(row) * 65599u + static_cast<std::uint32_t>(col) + salt) % 33u);
  const int black = max / 64;
  const int v = black + static_cast<int>(level * (max - black)) + noise - 16;
  return static_cast<std::uint16_t>(v < 0 ? 0 : v > max ? max : v);
}

void write_input(const std::filesystem::path& path, const input& in, order o) {
  const camera_shape shape = shape_named(in.model);
  const int height = shape.kind == layout::s3pro ? in.s3pro_rows : shape.height;
  const int max = (1 << in.bits) - 1;
  const std::uint16_t fill_level = static_cast<std::uint16_t>(max / 3);
  raf_file file = raf_file::with_camera("FUJIFILM", shape.model);
  file.byte_order = o;
  // Red and blue samples: the same scene at other levels, so nothing compresses away.
  file.samples = raw_samples(
      shape.kind, shape.width, height, [&](int row, int col) { return scene(row, col, 0, max); },
      [&](std::size_t i) {
        const auto k = static_cast<std::uint32_t>(i);
        return static_cast<std::uint16_t>((fill_level + mix(k) % 512u) &
                                          static_cast<unsigned>(max));
      });
  write_file(path, file.bytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--writers") {
    for (const tesmor::writer_option& row : tesmor::writer_options) {
      std::printf("%s\t%s\n", writer_name(row).c_str(), row.extension);
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: tesmor_bench_inputs DIRECTORY | --writers\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  for (const input& in : inputs) {
    for (const order o : {order::little, order::big}) {
      write_input(dir / (std::string(in.name) + (o == order::little ? "-le" : "-be") + ".raf"), in,
                  o);
    }
  }
  // A one-row S3Pro, for a batch of tiny files, where the cost of a file is all overhead.
  std::filesystem::create_directories(dir / "tiny");
  write_input(dir / "tiny" / "one-row.raf", {"one-row", "FinePix S3Pro", 1, 14}, order::little);
  return 0;
}
