// Whole conversions: a file of each sample layout through each writer, compared with the
// green raster that the file was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image_headers.hpp"
#include "process.hpp"
#include "raf_builder.hpp"
#include "small_s3pro.hpp"

namespace tesmor::fixtures {
namespace {

namespace fs = std::filesystem;

// Distinct neighbours in both directions, so that a swapped, mirrored or shifted raster
// shows.
std::uint16_t green(int r, int c) { return static_cast<std::uint16_t>(r * 1031 + c * 7 + 13); }

// Sample values and their 8-bit levels under a white level of 4096 (bin 256, which holds a
// ninth of the samples, far more than the brightest 1%), worked out from the BT.709 curve
// scaled by 256: 10 / 4096 is on the linear part, 73 / 4096 just below its end and 74 / 4096
// just above it; 4064 is the first value to reach 255.
struct level {
  std::uint16_t sample;
  unsigned char byte;
};
constexpr level levels[] = {{0, 0},      {10, 2},     {73, 20},    {74, 20},   {1024, 125},
                            {2048, 180}, {4063, 254}, {4064, 255}, {4096, 255}};
const level& level_at(int r, int c) { return levels[(r * 7 + c) % 9]; }
std::uint16_t level_sample(int r, int c) { return level_at(r, c).sample; }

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

TEST(ProgramImageTest, EveryLayoutThroughEveryWriterGivesTheGreenRaster) {
  // The TIFF's Software is what --version prints, without its line end (CR LF on Windows).
  std::string software = run_tesmor({"--version"}).out;
  while (!software.empty() && (software.back() == '\n' || software.back() == '\r')) {
    software.pop_back();
  }
  ASSERT_FALSE(software.empty());
  const Layout layouts[] = {
      {"S2Pro, little-endian", shape_named("FinePixS2Pro"), order::little},
      {"S3Pro, big-endian", shape_named("FinePix S3Pro"), order::big},
      {"S5000, big-endian", shape_named("FinePix S5000"), order::big},
      {"F700, little-endian", shape_named("FinePix F700"), order::little},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const int width = l.shape.width;
    // S3Pro rows follow from the file's size: 40 of them, several bands of a file written
    // as it loads.
    const int height = l.shape.kind == layout::s3pro ? 40 : l.shape.height;
    temp_dir dir;
    const fs::path input = dir / "shot.raf";
    write_file(input, camera_file(l.shape, l.byte_order, green, height).bytes());
    const fs::path level_input = dir / "levels.raf";
    write_file(level_input, camera_file(l.shape, l.byte_order, level_sample, height).bytes());

    byte_layout samples(order::big);  // as both 16-bit writers store them
    byte_layout level_bytes(order::big);
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        samples.u16(green(r, c));
        level_bytes.u8(level_at(r, c).byte);
      }
    }
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    const std::string pgm16 = "P5\n" + size + "\n65535\n" + samples.str();
    const std::string psd =
        psd_header(static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(width)) +
        samples.str();
    const std::string pgm8 = "P5\n" + size + "\n255\n" + level_bytes.str();
    // The same samples behind the TIFF's 512 bytes, which name the camera and the program.
    const auto tiff_head = [&](std::uint32_t bits) {
      return tiff_header(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                         bits, "FUJIFILM", l.shape.model, software);
    };
    const std::string tiff16 = tiff_head(16) + samples.str();
    const std::string tiff8 = tiff_head(8) + level_bytes.str();

    struct Run {
      std::vector<std::string> args;
      const char* output;
      const std::string& expected;
    };
    const Run runs[] = {{{"-4", "shot.raf"}, "shot.pgm", pgm16},
                        {{"-3", "shot.raf"}, "shot.psd", psd},
                        {{"-2", "levels.raf"}, "levels.pgm", pgm8},
                        {{"-4", "-T", "shot.raf"}, "shot.tif", tiff16},
                        {{"-T", "levels.raf"}, "levels.tif", tiff8}};
    run_options options = in_dir(dir);
    for (const Run& run : runs) {
      SCOPED_TRACE(command_line(run.args));
      const run_result r = run_tesmor_keeping({input, level_input}, run.args, options);
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(first_difference(text_of(dir / run.output), run.expected), "");
    }
  }
}

// -b reaches the writers: the 16-bit samples are doubled and limited, the 8-bit levels
// brighten against the same white level.
TEST(ProgramImageTest, BrightnessScalesTheWrittenImage) {
  temp_dir dir;
  const fs::path input = s3pro_file(dir / "a.raf", green);
  run_options options = in_dir(dir);

  run_result r = run_tesmor_keeping({input}, {"-b", "2", "-4", "-c", "a.raf"}, options);
  ASSERT_EQ(r.exit_status, 0);
  const std::size_t header = std::string("P5\n2176 2\n65535\n").size();
  ASSERT_EQ(r.out.size(), header + std::size_t{2} * 2176 * 2);
  for (int i = 0; i < 2176 * 2; ++i) {
    const unsigned expected = std::min(2u * green(i / 2176, i % 2176), 65535u);
    ASSERT_EQ(be16_in(r.out, header + 2 * static_cast<std::size_t>(i)), expected) << i;
  }

  // Against the same white level of 4096, -b 2 puts full scale at 2048: 1024 gives 180 and
  // 2048 and up give 255.
  const fs::path level_input = s3pro_file(dir / "levels.raf", level_sample);
  r = run_tesmor_keeping({input, level_input}, {"-b", "2", "-c", "levels.raf"}, options);
  EXPECT_EQ(r.exit_status, 0);
  const std::string head = "P5\n2176 2\n255\n";
  ASSERT_EQ(r.out.size(), head.size() + std::size_t{2} * 2176);
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  for (int i = 0; i < 2176 * 2; ++i) {
    const std::uint16_t sample = level_at(i / 2176, i % 2176).sample;
    if (sample != 0 && sample < 1024) continue;  // levels not pinned here
    const unsigned expected = sample == 0 ? 0 : sample == 1024 ? 180 : 255;
    ASSERT_EQ(static_cast<unsigned char>(r.out[head.size() + static_cast<std::size_t>(i)]),
              expected)
        << "sample " << sample;
  }
}

// Two real files, kept in tests/samples: a camera outside the table (its raw data stripped)
// and a JPEG.
TEST(ProgramImageTest, RealSampleFilesAreRefusedWithTheirReasons) {
  const fs::path samples = TESMOR_SAMPLES_DIR;
  const fs::path s5pro = samples / "real-s5pro-stripped.raf";
  const fs::path jpeg = samples / "real-finepix2400zoom.jpg";
  ASSERT_TRUE(fs::exists(s5pro) && fs::exists(jpeg))
      << "the sample files are missing from " << samples;

  // Copies, so that nothing can ever be written beside the originals.
  temp_dir dir;
  fs::copy_file(s5pro, dir / "s5pro.raf");
  fs::copy_file(jpeg, dir / "zoom.jpg");
  run_options options = in_dir(dir);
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
