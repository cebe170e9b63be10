// Images that no reader could use are refused before anything is loaded or written: an S3Pro
// file without one whole raw row behind its sample position (or with that position before
// the start of the file), and a Photoshop document of more than 30000 rows. The file fails,
// no output appears, and the next file on the line is still converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "process.hpp"
#include "raf_builder.hpp"
#include "sandbox.hpp"
#include "writer_rows.hpp"

namespace tesmor::fixtures {
namespace {

// An S3Pro file whose sample position is data_offset, of the given size.
void write_s3pro(const std::filesystem::path& path, std::uint32_t data_offset,
                 std::uintmax_t size) {
  raf_file f = raf_file::with_camera("FUJIFILM", "FinePix S3Pro");
  f.data_offset = 512;
  std::vector<std::uint8_t> bytes =
      byte_layout(order::big, f.bytes()).be32_at(100, data_offset).data;
  bytes.resize(std::min<std::uintmax_t>(bytes.size(), size));
  write_file(path, bytes);
  std::filesystem::resize_file(path, size);
}

// Made once: the loops below write it into every case's folder.
void write_good(const std::filesystem::path& path) {
  static const std::vector<std::uint8_t> bytes =
      camera_file(shape_named("FinePix S5000"), order::little, [](int row, int col) {
        return std::uint16_t(row + col);
      }).bytes();
  write_file(path, bytes);
}

// An S3Pro file without one whole raw row behind its sample position ends before its image,
// also under -i.
TEST(ImageSizeTest, S3ProWithoutAWholeRawRowEndsEarly) {
  struct Case {
    const char* what;
    std::uint32_t data_offset;
    std::uintmax_t size;
    bool whole_row;
  };
  const Case cases[] = {
      {"sample position before the start", 0x80000010u, 19456, false},
      {"sample position -1", 0xFFFFFFFFu, 19456, false},
      {"nothing behind the sample position", 512, 512, false},
      {"4351 bytes behind", 512, 512 + 4351, false},
      {"4352 bytes behind", 512, 512 + 4352, false},
      {"8703 bytes behind", 512, 512 + 8703, false},
      {"sample position behind the end", 20000, 19456, false},
      {"8704 bytes behind: one row", 512, 512 + 8704, true},
  };
  const std::string refusal = "a.raf: unexpected end of file.\n";
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> modes = {{"-i"}};
    for (const writer_option& row : writer_options) modes.push_back(writer_words(row));
    for (const std::vector<std::string>& mode : modes) {
      SCOPED_TRACE(testing::Message() << c.what << " " << command_line(mode));
      temp_dir dir;
      write_s3pro(dir / "a.raf", c.data_offset, c.size);
      write_good(dir / "b.raf");
      run_options options = in_dir(dir);
      const bool identify = mode.front() == "-i";
      std::vector<std::string> args = mode;
      args.insert(args.end(), {"a.raf", "b.raf"});
      const run_result r = run_tesmor_keeping({dir / "a.raf", dir / "b.raf"}, args, options);
      // Under -i no output appears under the default writer's name.
      const std::string ext = identify ? writer_options[0].extension : chosen_by(mode).extension;
      EXPECT_EQ(r.exit_status, c.whole_row ? 0 : 1);
      if (!c.whole_row) {
        EXPECT_EQ(r.err, refusal + (identify ? "b.raf is a FUJIFILM FinePix S5000 image.\n" : ""));
        EXPECT_FALSE(std::filesystem::exists(dir / ("a" + ext)));
      } else if (!identify) {
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::filesystem::exists(dir / ("a" + ext)));
      }
      EXPECT_EQ(std::filesystem::exists(dir / ("b" + ext)), !identify);
    }
  }
}

// Every writer whose format limits a side (a PSD document to 30000 rows) writes an image of
// that many rows and refuses one more; a writer without a limit writes the taller image.
TEST(ImageSizeTest, SideBeyondTheFormatsLimitIsRefused) {
  struct Case {
    const writer_option& row;
    std::int32_t rows;
    bool written;
  };
  std::vector<Case> cases;
  std::int32_t tallest_limit = 0;
  for (const writer_option& row : writer_options) {
    if (row.max_side == no_side_limit) continue;
    cases.push_back({row, row.max_side, true});
    cases.push_back({row, row.max_side + 1, false});
    tallest_limit = std::max(tallest_limit, row.max_side);
  }
  ASSERT_EQ(tallest_limit, 30000);
  // The PGM formats have no such limit.
  cases.push_back({chosen_by("-2"), tallest_limit + 1, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << writer_name(c.row) << " " << c.rows << " rows");
    temp_dir dir;
    const std::uint32_t data_offset = write_sparse_s3pro(dir / "tall.raf", 1 << 20);
    std::filesystem::resize_file(dir / "tall.raf",
                                 s3pro_size(data_offset, static_cast<std::uintmax_t>(c.rows)));
    write_good(dir / "b.raf");
    run_options options = in_dir(dir);
    const sparse_guard kept(dir / "tall.raf");
    const run_result r = run_tesmor(with_writer(c.row, {"-v", "tall.raf", "b.raf"}), options);
    const std::string ext = c.row.extension;
    EXPECT_EQ(r.exit_status, c.written ? 0 : 1);
    const std::string next =
        "Loading FUJIFILM FinePix S5000 image from b.raf...\nWriting data to b" + ext + "...\n";
    if (c.written) {
      const std::string tall =
          "Loading FUJIFILM FinePix S3Pro image from tall.raf...\nWriting data to tall" + ext +
          "...\n";
      EXPECT_EQ(r.err, tall + next);
      EXPECT_EQ(std::filesystem::file_size(dir / ("tall" + ext)), file_bytes(c.row, 2176, c.rows));
    } else {
      EXPECT_EQ(r.err, "tall.raf: image too large for " + std::string(c.row.format) + ".\n" + next);
      EXPECT_FALSE(std::filesystem::exists(dir / ("tall" + ext)));
    }
    EXPECT_TRUE(std::filesystem::exists(dir / ("b" + ext)));
  }
}

// A TIFF's 32-bit offsets reach 4 GiB: with its 512 bytes before the image, 1973789 rows of
// the S3Pro fit at 8 bits (986894 at 16), one more does not. Only the refusals are run here:
// a file that fits is a 4 GiB conversion (the limits are pinned in TiffWriterTest).
TEST(ImageSizeTest, TiffFilesStayWithin4GiB) {
  struct Case {
    std::vector<std::string> writer;
    std::uintmax_t rows;
  };
  const Case cases[] = {{{"-T"}, 1973790}, {{"-4", "-T"}, 986895}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << command_line(c.writer) << " " << c.rows << " rows");
    temp_dir dir;
    const std::uint32_t data_offset = write_sparse_s3pro(dir / "tall.raf", 1 << 20);
    std::filesystem::resize_file(dir / "tall.raf", s3pro_size(data_offset, c.rows));
    write_good(dir / "b.raf");
    run_options options = in_dir(dir);
    const sparse_guard kept(dir / "tall.raf");
    std::vector<std::string> args = {"-v"};
    args.insert(args.end(), c.writer.begin(), c.writer.end());
    args.insert(args.end(), {"tall.raf", "b.raf"});
    const run_result r = run_tesmor(args, options);
    EXPECT_EQ(r.exit_status, 1);  // the refused file fails the run
    EXPECT_EQ(r.err,
              "tall.raf: image too large for a TIFF file.\n"
              "Loading FUJIFILM FinePix S5000 image from b.raf...\nWriting data to b.tif...\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "tall.tif"));
    EXPECT_TRUE(std::filesystem::exists(dir / "b.tif"));
  }
}

// A file that was there before is not emptied by the refusal.
TEST(ImageSizeTest, RefusedPsdLeavesAnExistingOutputAlone) {
  temp_dir dir;
  const std::uint32_t data_offset = write_sparse_s3pro(dir / "tall.raf", 1 << 20);
  std::filesystem::resize_file(dir / "tall.raf", s3pro_size(data_offset, 30001));
  write_file(dir / "tall.psd", {'o', 'l', 'd'});
  run_options options = in_dir(dir);
  const run_result r = run_tesmor_keeping({dir / "tall.psd"}, {"-3", "tall.raf"}, options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "tall.raf: image too large for a PSD document.\n");
}

}  // namespace
}  // namespace tesmor::fixtures
