// Writes the raw files of the Python module's tests into a folder: every camera of the table in
// both byte orders (<model>-ii.raf, <model>-mm.raf, blanks as '_'), a file cut halfway through
// its samples (short.raf), one that is no raw file (junk.raf), one of a camera outside the
// table (other-camera.raf), and 24 small S3Pro files of distinct images (batch-NN.raf).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "raf_builder.hpp"

namespace {

using namespace tesmor::fixtures;
namespace fs = std::filesystem;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_python_files FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  fs::create_directories(folder);
  for (const camera_shape& shape : camera_shapes()) {
    for (const order o : {order::little, order::big}) {
      write_file(folder / camera_file_name(shape, o), camera_file(shape, o, full_range).bytes());
    }
  }
  std::vector<std::uint8_t> cut =
      camera_file(shape_named("FinePix F700"), order::little, full_range).bytes();
  cut.resize(cut.size() / 2);
  write_file(folder / "short.raf", cut);
  std::vector<std::uint8_t> junk(4096);
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(i * 131u + 7u);
  write_file(folder / "junk.raf", junk);
  raf_file other = raf_file::with_camera("FUJIFILM", "FinePix X100");
  other.samples.assign(64, 0x1234);
  write_file(folder / "other-camera.raf", other.bytes());
  for (int n = 0; n < 24; ++n) {
    const auto salt = static_cast<unsigned>(n) * 977u;
    const raf_file f = camera_file(
        shape_named("FinePix S3Pro"), n % 2 == 0 ? order::little : order::big,
        [salt](int r, int c) { return static_cast<std::uint16_t>(full_range(r, c) ^ salt); }, 16);
    char name[32];
    std::snprintf(name, sizeof name, "batch-%02d.raf", n);
    write_file(folder / name, f.bytes());
  }
  return 0;
}
