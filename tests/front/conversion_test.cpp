// Whole conversions: a file of each sample layout through each writer, compared with the
// green raster that the file was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../write/capture.hpp"
#include "process.hpp"
#include "raf_builder.hpp"
#include "write/writers.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

// Distinct neighbours in both directions, so that a swapped, mirrored or shifted raster
// shows.
std::uint16_t green(int r, int c) { return static_cast<std::uint16_t>(r * 1031 + c * 7 + 13); }

std::string be32(std::uint32_t v) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  return s;
}

std::string text_of(const fs::path& path) {
  const std::vector<std::uint8_t> b = read_file(path);
  return {b.begin(), b.end()};
}

// Where two byte strings first differ, for a readable failure on megabytes of output.
std::string first_difference(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(at.first - got.begin());
}

struct Layout {
  const char* name;
  const camera_shape& shape;
  order byte_order;
};

TEST(ConversionTest, EveryLayoutThroughEveryWriterGivesTheGreenRaster) {
  const Layout layouts[] = {
      {"S2Pro, little-endian", shape_named("FinePixS2Pro"), order::little},
      {"S3Pro, big-endian", shape_named("FinePix S3Pro"), order::big},
      {"S5000, big-endian", shape_named("FinePix S5000"), order::big},
      {"F700, little-endian", shape_named("FinePix F700"), order::little},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const int width = l.shape.width;
    const int height = l.shape.kind == layout::s3pro ? 8 : l.shape.height;
    temp_dir dir;
    const fs::path input = dir / "shot.raf";
    write_file(input, camera_file(l.shape, l.byte_order, green, 8).bytes());

    std::vector<std::uint16_t> raster;
    std::string samples;  // big-endian, as both 16-bit writers store them
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        raster.push_back(green(r, c));
        samples += static_cast<char>(green(r, c) >> 8);
        samples += static_cast<char>(green(r, c) & 0xFF);
      }
    }
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    const std::string pgm16 = "P5\n" + size + "\n65535\n" + samples;
    const std::string psd = std::string("8BPS\0\1\0\0\0\0\0\0\0\1", 14) +
                            be32(static_cast<std::uint32_t>(height)) +
                            be32(static_cast<std::uint32_t>(width)) + std::string("\0\x10\0\1", 4) +
                            std::string(14, '\0') + samples;
    // The 8-bit image is the in-process writer's, whose levels its own tests pin.
    decoder_state st = test_writers::raster_state(width, height, raster);
    const std::string pgm8 = test_writers::written_bytes(write_pgm8, st);
    ASSERT_EQ(pgm8.substr(0, 4 + size.size()), "P5\n" + size + "\n");

    struct Run {
      const char* option;
      const char* output;
      const std::string& expected;
    };
    const Run runs[] = {
        {"-4", "shot.pgm", pgm16}, {"-3", "shot.psd", psd}, {"-2", "shot.pgm", pgm8}};
    run_options options;
    options.working_directory = dir.path();
    for (const Run& run : runs) {
      SCOPED_TRACE(run.option);
      const run_result r = run_tesmor_keeping({input}, {run.option, "shot.raf"}, options);
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(first_difference(text_of(dir / run.output), run.expected), "");
    }
  }
}

// -b reaches the writers: the 16-bit samples are doubled and limited, the 8-bit levels
// brighten against the same white level.
TEST(ConversionTest, BrightnessScalesTheWrittenImage) {
  temp_dir dir;
  const fs::path input = dir / "a.raf";
  write_file(input, camera_file(shape_named("FinePix S3Pro"), order::little, green, 2).bytes());
  run_options options;
  options.working_directory = dir.path();

  run_result r = run_tesmor_keeping({input}, {"-b", "2", "-4", "-c", "a.raf"}, options);
  ASSERT_EQ(r.exit_status, 0);
  const std::size_t header = std::string("P5\n2176 2\n65535\n").size();
  ASSERT_EQ(r.out.size(), header + 2u * 2176u * 2u);
  for (int i = 0; i < 2176 * 2; ++i) {
    const unsigned expected = std::min(2u * green(i / 2176, i % 2176), 65535u);
    ASSERT_EQ(test_writers::be16_at(r.out, header, static_cast<std::size_t>(i)), expected) << i;
  }

  std::vector<std::uint16_t> raster;
  for (int i = 0; i < 2176 * 2; ++i) raster.push_back(green(i / 2176, i % 2176));
  decoder_state st = test_writers::raster_state(2176, 2, raster, 2.5f);
  r = run_tesmor_keeping({input}, {"-b", "2.5", "-c", "a.raf"}, options);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(first_difference(r.out, test_writers::written_bytes(write_pgm8, st)), "");
}

// The real files beside the repository: a camera outside the table and a JPEG.
TEST(ConversionTest, RealSampleFilesAreRefusedWithTheirReasons) {
  const fs::path samples = TESMOR_SAMPLES_DIR;
  const fs::path s5pro = samples / "real-s5pro-stripped.raf";
  const fs::path jpeg = samples / "real-finepix2400zoom.jpg";
  if (!fs::exists(s5pro) || !fs::exists(jpeg)) GTEST_SKIP() << "no sample files in " << samples;

  // Copies, so that nothing can ever be written beside the originals.
  temp_dir dir;
  fs::copy_file(s5pro, dir / "s5pro.raf");
  fs::copy_file(jpeg, dir / "zoom.jpg");
  run_options options;
  options.working_directory = dir.path();
  const std::string reasons =
      "s5pro.raf: FUJIFILM FinePix S5Pro is not supported.\n"
      "zoom.jpg: unsupported file format.\n";
  for (const char* mode : {"-i", "-2", "-3"}) {
    SCOPED_TRACE(mode);
    const run_result r = run_tesmor_keeping({dir / "s5pro.raf", dir / "zoom.jpg"},
                                            {mode, "s5pro.raf", "zoom.jpg"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, reasons);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
}

}  // namespace
}  // namespace tesmor::fixtures
