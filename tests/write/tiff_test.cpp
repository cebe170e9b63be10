#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "bytes.hpp"
#include "capture.hpp"
#include "image_headers.hpp"
#include "write/writers.hpp"

namespace tesmor {
namespace {

using fixtures::be16_in;
using fixtures::be32_in;
using test_writers::raster_record;
using test_writers::raster_state;
using test_writers::written_bytes;

const std::string software = "tesmor " TESMOR_PROJECT_VERSION;

raster_record camera_raster(int width, int height, const std::vector<std::uint16_t>& samples,
                            const char* make, const char* model, float brightness = 1.0f) {
  raster_record r = raster_state(width, height, samples, brightness);
  std::strncpy(r.make, make, sizeof r.make - 1);
  std::strncpy(r.model, model, sizeof r.model - 1);
  return r;
}

// The offsets and values of every entry, read back from the bytes: a layout that a reader
// finds its way through, whatever builds it.
TEST(TiffWriterTest, DirectoryEntriesAndValuesStandWhereTheyBelong) {
  auto st = camera_raster(3, 2, {1, 2, 3, 4, 5, 6}, "FUJIFILM", "FinePix S3Pro");
  const std::string bytes = written_bytes(write_tiff16, st);
  ASSERT_EQ(bytes.size(), 512u + 12u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("MM\x00\x2A\x00\x00\x00\x08", 8));
  EXPECT_EQ(be16_in(bytes, 8), 15u);
  struct Entry {
    std::uint32_t tag, type, count, value;
  };
  const Entry entries[] = {
      {256, 3, 1, 3 << 16},
      {257, 3, 1, 2 << 16},
      {258, 3, 1, 16 << 16},
      {259, 3, 1, 1 << 16},
      {262, 3, 1, 1 << 16},
      {271, 2, 9, 210},
      {272, 2, 14, 220},
      {273, 4, 1, 512},
      {277, 3, 1, 1 << 16},
      {278, 3, 1, 2 << 16},
      {279, 4, 1, 12},
      {282, 5, 1, 194},
      {283, 5, 1, 202},
      {296, 3, 1, 2 << 16},
      {305, 2, static_cast<std::uint32_t>(software.size() + 1), 234},
  };
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    const std::size_t at = 10 + 12 * i;
    SCOPED_TRACE(testing::Message() << "entry " << i << ", tag " << entries[i].tag);
    EXPECT_EQ(be16_in(bytes, at), entries[i].tag);
    EXPECT_EQ(be16_in(bytes, at + 2), entries[i].type);
    EXPECT_EQ(be32_in(bytes, at + 4), entries[i].count);
    EXPECT_EQ(be32_in(bytes, at + 8), entries[i].value);
  }
  EXPECT_EQ(be32_in(bytes, 190), 0u) << "no next directory";
  EXPECT_EQ(bytes.substr(194, 16), std::string("\0\0\0\x48\0\0\0\1\0\0\0\x48\0\0\0\1", 16));
  // Make ends at 218 and gets a padding zero; Model ends at 234, even already.
  EXPECT_EQ(bytes.substr(210, 24), std::string("FUJIFILM\0\0FinePix S3Pro\0", 24));
  EXPECT_EQ(bytes.substr(234, software.size()), software);
  const std::size_t rest = 512 - 234 - software.size();  // its NUL, then zeros
  EXPECT_EQ(bytes.substr(234 + software.size(), rest), std::string(rest, '\0'));
  EXPECT_EQ(bytes.substr(512), std::string("\0\1\0\2\0\3\0\4\0\5\0\6", 12));
}

// Texts of up to 4 bytes with their NUL stand in the entry; longer ones behind the
// directory at even offsets. TIFF's ASCII is 7-bit: every byte of Make and Model outside
// 0x20 to 0x7E becomes one '?', so a UTF-8 letter of two bytes becomes two.
TEST(TiffWriterTest, TextsStandInTheirEntryOrBehindTheDirectory) {
  struct Case {
    const char* make;
    const char* model;
    const char* tiff_make;
    const char* tiff_model;
  };
  const std::string longest(63, 'M');
  const std::string longest_high(63, '\xFF');
  const std::string longest_marks(63, '?');
  const Case cases[] = {
      {"", "", "", ""},
      {"ABC", "ABCD", "ABC", "ABCD"},
      {"ABCDE", "AB", "ABCDE", "AB"},
      {" ~", "a\x1F\x20", " ~", "a? "},
      {"\xC3\xA9t\x01", "caf\xC3\xA9?\x7F", "??t?", "caf????"},
      {"\x1B[2J", "\t\n\x80\x9F", "?[2J", "????"},
      {longest.c_str(), longest_high.c_str(), longest.c_str(), longest_marks.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "make \"" << c.make << "\", model \"" << c.model << "\"");
    struct Depth {
      writer_fn writer;
      std::uint32_t bits;
    };
    for (const Depth d : {Depth{write_tiff8, 8}, Depth{write_tiff16, 16}}) {
      const std::uint32_t bits = d.bits;
      auto st = camera_raster(2, 1, {0, 65535}, c.make, c.model);
      const std::string bytes = written_bytes(d.writer, st);
      EXPECT_EQ(bytes.substr(0, 512),
                fixtures::tiff_header(2, 1, bits, c.tiff_make, c.tiff_model, software));
      EXPECT_EQ(bytes.size(), 512u + 2u * bits / 8u);
    }
  }
}

// ImageWidth, ImageLength and RowsPerStrip are SHORTs up to 65535 and LONGs beyond; a SHORT
// stands in the first two bytes of its field, where a reader that reads two bytes whatever
// the type finds it.
TEST(TiffWriterTest, SidesAreShortUpTo65535AndLongBeyond) {
  struct Case {
    std::uint32_t width, height;
    std::uint32_t width_type, height_type;
  };
  constexpr std::uint32_t short_type = 3, long_type = 4;
  const Case cases[] = {
      {1, 1, short_type, short_type},    {65535, 1, short_type, short_type},
      {65536, 1, long_type, short_type}, {1, 65535, short_type, short_type},
      {1, 65536, short_type, long_type}, {70000, 2, long_type, short_type},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const std::vector<std::uint16_t> samples(std::size_t{c.width} * c.height, 0x1234);
    auto st = camera_raster(static_cast<int>(c.width), static_cast<int>(c.height), samples,
                            "FUJIFILM", "FinePix S3Pro");
    const std::string bytes = written_bytes(write_tiff16, st);
    ASSERT_EQ(bytes.size(), 512u + 2u * samples.size());
    const auto value_of = [&](std::size_t at, std::uint32_t type) {
      return type == short_type ? be16_in(bytes, at + 8) : be32_in(bytes, at + 8);
    };
    // ImageWidth and ImageLength are the first two entries, RowsPerStrip the tenth.
    for (const auto& [at, tag, type, value] : {std::tuple{10u, 256u, c.width_type, c.width},
                                               std::tuple{22u, 257u, c.height_type, c.height},
                                               std::tuple{118u, 278u, c.height_type, c.height}}) {
      SCOPED_TRACE(testing::Message() << "tag " << tag);
      EXPECT_EQ(be16_in(bytes, at), tag);
      EXPECT_EQ(be16_in(bytes, at + 2), type);
      EXPECT_EQ(be32_in(bytes, at + 4), 1u);
      EXPECT_EQ(value_of(at, type), value);
      if (type == short_type) {
        EXPECT_EQ(be16_in(bytes, at + 10), 0u) << "the unused half";
      }
    }
    EXPECT_EQ(bytes.substr(0, 512),
              fixtures::tiff_header(c.width, c.height, 16, "FUJIFILM", "FinePix S3Pro", software));
  }
}

std::vector<std::uint16_t> spread(std::size_t count) {
  std::vector<std::uint16_t> v(count);
  for (std::size_t i = 0; i < count; ++i) v[i] = static_cast<std::uint16_t>(i * 40503u >> 3);
  return v;
}

// What a PGM of the same depth holds after its header, the TIFF holds after its 512 bytes:
// white level, curve, brightness and clipping alike, also across the output's block ends.
TEST(TiffWriterTest, SamplesAreThoseOfThePgmOfTheSameDepth) {
  struct Case {
    int width, height;
    float brightness;
  };
  const Case cases[] = {
      {7, 5, 1.0f},     {7, 5, 0.5f},     {7, 5, 2.0f},     {7, 5, 0.0f},
      {7, 5, INFINITY}, {600, 500, 1.0f}, {600, 500, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << ", brightness " << c.brightness);
    const auto samples =
        spread(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    struct Pair {
      writer_fn pgm, tiff;
    };
    for (const Pair p : {Pair{write_pgm8, write_tiff8}, Pair{write_pgm16, write_tiff16}}) {
      auto st =
          camera_raster(c.width, c.height, samples, "FUJIFILM", "FinePix S5000", c.brightness);
      const std::string pgm = written_bytes(p.pgm, st);
      const std::string tiff = written_bytes(p.tiff, st);
      const std::size_t sample_bytes = tiff.size() - 512;
      ASSERT_GE(pgm.size(), sample_bytes);
      EXPECT_EQ(sample_bytes, samples.size() * (p.tiff == write_tiff8 ? 1 : 2));
      EXPECT_TRUE(tiff.substr(512) == pgm.substr(pgm.size() - sample_bytes));
    }
  }
}

// 512 bytes and the image must stay within 32-bit offsets: 2^32 - 513 image bytes at most.
TEST(TiffWriterTest, ImageFitsWhileItsFileStaysWithin4GiB) {
  struct Case {
    char letter;
    std::int32_t width, height;
    bool fits;
  };
  const Case cases[] = {
      {'2', 2176, 1973789, true}, {'2', 2176, 1973790, false}, {'2', 65535, 65535, true},
      {'2', 65536, 65536, false}, {'4', 2176, 986894, true},   {'4', 2176, 986895, false},
      {'4', 1, 2147483391, true}, {'4', 1, 2147483392, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "-" << c.letter << " " << c.width << " x " << c.height);
    const writer_option* row = writer_option_for(c.letter, true);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->tiff);
    EXPECT_STREQ(row->format, "a TIFF file");
    EXPECT_EQ(fits(*row, c.width, c.height), c.fits);
  }
}

}  // namespace
}  // namespace tesmor
