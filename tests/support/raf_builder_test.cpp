// The generator's files are well-formed by default, as metadata readers take a RAF file: the
// header names the camera and gives where the preview and the samples lie and how long they
// are, and the preview is a JPEG whose segments follow each other from its start of image to
// its end of image, the Exif segment holding the whole TIFF chain.
#include "raf_builder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.hpp"

namespace tesmor::fixtures {
namespace {

std::string text_at(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
  return {bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size)};
}

// The number of the file's TIFF order at pos.
std::uint32_t tiff_u32(const std::vector<std::uint8_t>& bytes, std::size_t pos, order o) {
  if (o == order::big) return be32_in(bytes, pos);
  return static_cast<std::uint32_t>(bytes[pos] | bytes[pos + 1] << 8 | bytes[pos + 2] << 16 |
                                    bytes[pos + 3] << 24);
}

TEST(RafBuilderTest, HeaderAndPreviewAreWellFormed) {
  struct Case {
    std::string name;
    raf_file file;
    std::string header_model;  // the 32 bytes at 28, NULs and all
  };
  std::vector<Case> cases;
  for (const camera_shape& shape : camera_shapes()) {
    for (const order o : {order::little, order::big}) {
      cases.push_back({std::string(shape.model) + (o == order::big ? " MM" : " II"),
                       camera_file(
                           shape, o, [](int, int) { return std::uint16_t{7}; }, 2),
                       shape.model + std::string(32 - std::string(shape.model).size(), '\0')});
    }
  }
  raf_file odd = raf_file::with_camera("FUJIFILM X", "FinePix S5000");
  odd.directories.push_back({text_entry(305, "a text of odd length")});
  cases.push_back({"odd texts, two directories", odd, "FinePix S5000" + std::string(19, '\0')});
  const std::string long_model(40, 'L');
  cases.push_back({"a model longer than the header's field",
                   raf_file::with_camera("FUJIFILM", long_model),
                   std::string(31, 'L') + std::string(1, '\0')});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = c.file.bytes();
    EXPECT_EQ(text_at(bytes, 0, 16), "FUJIFILMCCD-RAW ");
    EXPECT_EQ(text_at(bytes, 28, 32), c.header_model);
    EXPECT_EQ(text_at(bytes, 60, 4), "0100");
    const std::size_t preview = be32_in(bytes, 84);
    const std::size_t preview_end = preview + be32_in(bytes, 88);
    const std::size_t data = be32_in(bytes, 100);
    EXPECT_EQ(data + be32_in(bytes, 104), bytes.size()) << "the samples reach the end";
    ASSERT_LE(preview_end, data);

    // Segment after segment from the start of image; the scan's coded bytes hold no 0xFF.
    ASSERT_EQ(be16_in(bytes, preview), 0xFFD8u);
    std::size_t at = preview + 2;
    std::vector<std::uint32_t> markers;
    while (at + 4 <= preview_end && be16_in(bytes, at) != 0xFFD9) {
      const std::uint32_t marker = be16_in(bytes, at);
      const std::size_t length = be16_in(bytes, at + 2);
      markers.push_back(marker);
      if (marker == 0xFFE1) {
        ASSERT_EQ(text_at(bytes, at + 4, 6), std::string("Exif\0\0", 6));
        const std::size_t base = at + 10;
        EXPECT_EQ(base, tiff_base(c.file));
        // Every directory and every text it points at lie inside the segment, texts at
        // even offsets.
        const std::size_t segment_end = at + 2 + length;
        std::size_t directory = tiff_u32(bytes, base + 4, c.file.byte_order);
        for (const auto& entries : c.file.directories) {
          const std::size_t next_field = base + directory + 2 + 12 * entries.size();
          EXPECT_LE(next_field + 4, segment_end);
          for (std::size_t e = 0; e < entries.size(); ++e) {
            const std::size_t entry_at = base + directory + 2 + 12 * e;
            const std::uint32_t count = tiff_u32(bytes, entry_at + 4, c.file.byte_order);
            const std::uint32_t offset = tiff_u32(bytes, entry_at + 8, c.file.byte_order);
            EXPECT_EQ(offset % 2, 0u);
            EXPECT_LE(base + offset + count, segment_end);
            EXPECT_EQ(bytes[base + offset + count - 1], 0u) << "a text ends with its NUL";
          }
          directory = tiff_u32(bytes, next_field, c.file.byte_order);
        }
      }
      at += 2 + length;
      if (marker == 0xFFDA) {
        while (at < preview_end && bytes[at] != 0xFF) ++at;
      }
    }
    EXPECT_EQ(markers,
              (std::vector<std::uint32_t>{0xFFE1, 0xFFDB, 0xFFC0, 0xFFC4, 0xFFC4, 0xFFDA}));
    EXPECT_EQ(at + 2, preview_end) << "the end of image ends the preview";
    EXPECT_EQ(be16_in(bytes, at), 0xFFD9u);
  }
}

}  // namespace
}  // namespace tesmor::fixtures
