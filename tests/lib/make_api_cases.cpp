// Writes the inputs of the library's tests into a folder: every camera of the table in both
// byte orders, a small file for the brightness sweep, and the files that the library must
// refuse; and cases.txt, one line for each camera file: its name, make, model, width and
// height, separated by tabs, as the camera table has them. The program's outputs for the
// same files (api_outputs.cmake) are what the library must give.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raf_builder.hpp"

namespace {

using namespace tesmor::fixtures;
namespace fs = std::filesystem;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path dir = argv[1];
  fs::create_directories(dir);
  std::ofstream cases(dir / "cases.txt");
  constexpr int s3pro_rows = 1000;
  for (const camera_shape& shape : camera_shapes()) {
    for (const order o : {order::little, order::big}) {
      const std::string name = camera_file_name(shape, o);
      write_file(dir / name, camera_file(shape, o, full_range, s3pro_rows).bytes());
      const int height = shape.height != 0 ? shape.height : s3pro_rows;
      cases << name << '\t' << "FUJIFILM" << '\t' << shape.model << '\t' << shape.width << '\t'
            << height << '\n';
    }
  }
  const std::vector<std::uint8_t> small =
      camera_file(shape_named("FinePix S3Pro"), order::little, full_range, 6).bytes();
  write_file(dir / "small.raf", small);
  // Cut in the middle of its samples: the image with zeros behind the cut, and an error.
  const std::vector<std::uint8_t> whole =
      camera_file(shape_named("FinePix S5000"), order::big, full_range).bytes();
  write_file(dir / "short.raf", {whole.begin(), whole.end() - 100000});
  // Cut before its first whole raw row, which no image can be had from.
  const raf_file s3pro = camera_file(shape_named("FinePix S3Pro"), order::big, full_range, 1);
  const std::vector<std::uint8_t> one_row = s3pro.bytes();
  write_file(dir / "no-rows.raf", {one_row.begin(), one_row.end() - 2});
  write_file(dir / "s9000.raf", raf_file::with_camera("FUJIFILM", "FinePix S9000").bytes());
  write_file(dir / "junk.raf", {'n', 'o', 't', ' ', 'a', ' ', 'r', 'a', 'w', '\n'});
  fs::create_directories(dir / "folder.raf");
  return 0;
}
