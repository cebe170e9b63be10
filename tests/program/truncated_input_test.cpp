// Files cut short at every stage: in the header, in the directory chain, at the samples and
// inside them. A cut before the camera is known refuses the file; a cut in the samples
// loads zeros for every sample that was not read whole, reports the early end, still writes
// the image, and fails the file.
#include <gtest/gtest.h>

#include "process.hpp"
#include "raf_builder.hpp"
#include "sample_layouts.hpp"
#include "sandbox.hpp"

namespace tesmor::fixtures {
namespace {

// Never 0, so that a loaded sample is told apart from a missing one.
std::uint16_t green(int row, int col) {
  return static_cast<std::uint16_t>(1 + (row * 131 + col * 7) % 60000);
}

TEST(TruncatedInputTest, CutBeforeTheSamplesRefusesTheFile) {
  const std::vector<std::uint8_t> whole =
      camera_file(shape_named("FinePix S5000"), order::little, green).bytes();
  const std::size_t first_directory = 160 + 12 + 8;
  struct Case {
    const char* where;
    std::size_t size;
  } cases[] = {
      {"empty", 0},
      {"inside the magic", 5},
      {"before the sample position field", 102},
      {"before the preview", 150},
      {"inside the TIFF header", 160 + 12 + 5},
      {"inside the first directory", first_directory + 2 + 12 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    temp_dir dir;
    write_file(dir / "cut.raf", {whole.begin(), whole.begin() + static_cast<long>(c.size)});
    run_options options = in_dir(dir);
    const run_result r = run_tesmor_keeping({dir / "cut.raf"}, {"cut.raf"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "cut.raf: unsupported file format.\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"cut.raf"}));
  }
}

TEST(TruncatedInputTest, CutInTheSamplesLoadsZerosAndFailsTheFile) {
  int n = 0;
  for (const camera_shape& shape : camera_shapes()) {
    const order o = n++ % 2 == 0 ? order::little : order::big;
    const int rows = shape.kind == layout::s3pro ? 6 : shape.height;
    const std::vector<std::uint8_t> whole = camera_file(shape, o, green, rows).bytes();
    const std::size_t data_offset = be32_in(whole, 100);
    const std::size_t sample_bytes = whole.size() - data_offset;
    // At the samples, in the middle of one (so that half a sample is not taken), and one
    // byte short of the end.
    for (const std::size_t kept : {std::size_t{0}, sample_bytes / 3 | 1, sample_bytes - 1}) {
      SCOPED_TRACE(std::string(shape.model) + " keeping " + std::to_string(kept) + " bytes");
      temp_dir dir;
      const std::size_t size = data_offset + kept;
      write_file(dir / "cut.raf", {whole.begin(), whole.begin() + static_cast<long>(size)});
      run_options options = in_dir(dir);
      const run_result r = run_tesmor_keeping({dir / "cut.raf"}, {"-4", "cut.raf"}, options);

      // The S3Pro takes its rows from the file size: a cut drops rows, never samples.
      std::size_t height = static_cast<std::size_t>(shape.height);
      if (shape.kind == layout::s3pro) {
        height = kept / static_cast<std::size_t>(s3pro_raw_row_bytes);
        if (height == 0) {
          EXPECT_EQ(r.exit_status, 1);
          EXPECT_EQ(r.err, "cut.raf: unexpected end of file.\n");
          EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"cut.raf"}));
          continue;
        }
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.err, "");
      } else {
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.err, "cut.raf: unexpected end of file.\n");
      }

      const std::size_t width = static_cast<std::size_t>(shape.width);
      const sample_layout samples = layout_of(shape.kind, width, height);
      const std::vector<std::uint8_t> out = read_file(dir / "cut.pgm");
      const std::string header =
          "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
      ASSERT_EQ(out.size(), header.size() + 2 * width * height);
      EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(header.size())), header);
      std::size_t wrong = 0;
      for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t col = 0; col < width; ++col) {
          const std::size_t at = header.size() + 2 * (row * width + col);
          const unsigned got = be16_in(out, at);
          const bool supplied = 2 * (samples.index(row, col) + 1) <= kept;
          const unsigned want = supplied ? green(static_cast<int>(row), static_cast<int>(col)) : 0;
          if (got != want && wrong++ == 0) {
            ADD_FAILURE() << "sample (" << row << ", " << col << ") is " << got << ", not " << want;
          }
        }
      }
      EXPECT_EQ(wrong, 0u);
    }
  }
}

}  // namespace
}  // namespace tesmor::fixtures
