#include "raw/scan.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input_state.hpp"
#include "raf_builder.hpp"

namespace tesmor {
namespace {

using fixtures::byte_layout;
using fixtures::input_state;
using fixtures::order;

struct raw_entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;
};

// A TIFF header at base with directories and texts placed by hand; every offset given to
// it is counted from base, as the file's own offsets are.
class tiff_layout {
 public:
  explicit tiff_layout(order o, std::size_t base = 10, std::uint32_t first = 8,
                       const char* mark = nullptr)
      : bytes(o), base_(base) {
    bytes.text_at(base, mark != nullptr ? mark : o == order::little ? "II" : "MM");
    bytes.u16_at(base + 2, 42);
    bytes.u32_at(base + 4, first);
  }

  // Writes a directory at offset; gives the offset of its next-directory field.
  std::uint32_t directory(std::uint32_t offset, const std::vector<raw_entry>& entries,
                          std::uint32_t next) {
    std::size_t pos = at(offset);
    bytes.u16_at(pos, static_cast<std::uint32_t>(entries.size()));
    pos += 2;
    for (const raw_entry& e : entries) {
      bytes.u16_at(pos, e.tag)
          .u16_at(pos + 2, e.type)
          .u32_at(pos + 4, e.count)
          .u32_at(pos + 8, e.value);
      pos += 12;
    }
    bytes.u32_at(pos, next);
    return static_cast<std::uint32_t>(pos - base_);
  }

  // The value field of entry i of the directory at offset.
  std::size_t value_field(std::uint32_t directory, std::size_t i) const {
    return at(directory) + 2 + 12 * i + 8;
  }

  void text(std::uint32_t offset, const std::string& s) { bytes.text_at(at(offset), s); }

  // The file position of an offset, which the file holds as a signed 32-bit number.
  std::size_t at(std::uint32_t offset) const {
    return static_cast<std::size_t>(static_cast<std::int64_t>(base_) +
                                    static_cast<std::int32_t>(offset));
  }

  // Runs the scan over the bytes laid out so far; gives its work.
  scan_work scan(input_state& in) const {
    return scan_tiff_directory(in.st, static_cast<std::int64_t>(base_));
  }

  byte_layout bytes;

 private:
  std::size_t base_;
};

raw_entry text_at(std::uint16_t tag, std::uint32_t offset) { return {tag, 2, 8, offset}; }

TEST(ScanTest, MarkChoosesTheOrderOfEveryLaterField) {
  struct Case {
    const char* mark;
    order data;
    std::uint16_t byte_order;
  };
  // The mark is assembled in the order in force before the scan, here the 0 of a fresh record.
  const Case cases[] = {{"II", order::little, 0x4949},
                        {"MM", order::big, 0x4D4D},
                        {"IM", order::big, 0x494D},
                        {"MI", order::big, 0x4D49},
                        {"ii", order::big, 0x6969}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    tiff_layout t(c.data, 10, 8, c.mark);
    t.directory(8, {text_at(271, 40), text_at(272, 50)}, 0);
    t.text(40, std::string("FUJIFILM\0", 9));
    t.text(50, std::string("FinePix S5000\0", 14));
    input_state in(t.bytes.data);
    t.scan(in);
    EXPECT_EQ(in.st.byte_order, c.byte_order);
    EXPECT_STREQ(in.st.make, "FUJIFILM");
    EXPECT_STREQ(in.st.model, "FinePix S5000");
  }
}

TEST(ScanTest, ShortOfAtMostTwoTakesTheFirstUnitEverythingElseTheWholeField) {
  struct Case {
    std::uint16_t type;
    std::uint32_t count;
    bool first_unit;
  };
  const Case cases[] = {
      {3, 1, true},  {3, 2, true},     {3, 0, true},  {3, 0xFFFFFFFF, true}, {3, 0x80000000, true},
      {3, 3, false}, {3, 1000, false}, {4, 1, false}, {2, 1, false},         {1, 1, false}};
  for (order o : {order::little, order::big}) {
    // The value field holds the 16-bit units 8 and second: the first unit alone points at
    // offset 8, the whole field far behind it.
    const std::uint32_t second = o == order::little ? 1 : 16;
    const std::uint32_t whole = o == order::little ? 8 + second * 65536 : 8 * 65536 + second;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "type " << c.type << " count " << static_cast<std::int32_t>(c.count)
                   << (o == order::little ? " II" : " MM"));
      tiff_layout t(o, 10, 0x20);
      t.directory(0x20, {{271, c.type, c.count, 0}}, 0);
      t.bytes.u16_at(t.value_field(0x20, 0), 8).u16_at(t.value_field(0x20, 0) + 2, second);
      t.text(8, std::string("FIRST\0", 6));
      t.text(whole, std::string("WHOLE\0", 6));
      input_state in(t.bytes.data);
      t.scan(in);
      EXPECT_STREQ(in.st.make, c.first_unit ? "FIRST" : "WHOLE");
    }
  }
}

TEST(ScanTest, TextIsOneLineOfAtMost63Bytes) {
  struct Case {
    std::string stored;  // the bytes at the data position, the last in the file
    std::string field;
  };
  const Case cases[] = {
      {std::string("FUJIFILM\0garbage", 16), "FUJIFILM"},
      {std::string(100, 'A') + '\0', std::string(63, 'A')},
      {std::string(63, 'B') + '\0', std::string(63, 'B')},
      {std::string(62, 'C') + "\nD", std::string(62, 'C') + "\n"},
      {std::string(63, 'E') + "\n", std::string(63, 'E')},
      {std::string("AB\nCD\0", 6), "AB\n"},
      {"\nXY", "\n"},
      {std::string("\0XY", 3), ""},
      {"XYZ", "XYZ"},  // ends with the file, without a NUL
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stored));
    tiff_layout t(order::little);
    // The first Make is replaced by the second, the one under test.
    t.directory(8, {text_at(271, 40), text_at(271, 48)}, 0);
    t.text(40, std::string("OLDMAKE\0", 8));
    t.text(48, c.stored);
    input_state in(t.bytes.data);
    t.scan(in);
    EXPECT_EQ(std::string(in.st.make), c.field);
  }
}

TEST(ScanTest, TextPositionOutsideTheFileLeavesTheFieldAsItWas) {
  // The file is 80 bytes long, base 10: offset 70 is its end.
  struct Case {
    std::int64_t offset;
    const char* make;
  };
  const Case cases[] = {{69, "Z"},  {70, "OLD"},  {71, "OLD"},       {0x7FFFFFFF, "OLD"},
                        {-10, "@"}, {-11, "OLD"}, {INT32_MIN, "OLD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    tiff_layout t(order::big);
    t.directory(8, {text_at(271, 40), text_at(271, static_cast<std::uint32_t>(c.offset))}, 0);
    t.text(40, std::string("OLD\0", 4));
    t.bytes.text_at(0, "@");
    t.bytes.resize(80).text_at(79, "Z");
    input_state in(t.bytes.data);
    t.scan(in);
    EXPECT_STREQ(in.st.make, c.make);
  }
}

TEST(ScanTest, TextThatFitsTheValueFieldIsStillAnOffset) {
  tiff_layout t(order::little);
  t.directory(8, {{271, 2, 3, 0}}, 0);
  t.bytes.text_at(t.value_field(8, 0), std::string("AB\0\0", 4));  // 0x4241 as an offset
  t.text(0x4241, std::string("ELSEWHERE\0", 10));
  input_state in(t.bytes.data);
  t.scan(in);
  EXPECT_STREQ(in.st.make, "ELSEWHERE");
}

TEST(ScanTest, ZeroEntryDirectoryReadsNextOffsetAtOnce) {
  for (order o : {order::little, order::big}) {
    SCOPED_TRACE(o == order::little ? "II" : "MM");
    tiff_layout t(o);
    t.bytes.text_at(10 + 8, std::string(40, '\x01'));  // what a misread entry would find
    t.directory(8, {}, 0x40);
    t.directory(0x40, {text_at(271, 0x60), text_at(272, 0x70)}, 0);
    t.text(0x60, std::string("FUJIFILM\0", 9));
    t.text(0x70, std::string("FinePix F810\0", 13));
    input_state in(t.bytes.data);
    t.scan(in);
    EXPECT_STREQ(in.st.make, "FUJIFILM");
    EXPECT_STREQ(in.st.model, "FinePix F810");
  }
}

TEST(ScanTest, LaterEntriesReplaceEarlierOnesAndOtherTagsArePassedOver) {
  tiff_layout t(order::big);
  // Tag 330 points at a sub-directory holding a Make: only the chain is followed.
  t.directory(8, {text_at(271, 0x80), text_at(272, 0x90), text_at(270, 0xA0), {330, 4, 1, 0x100}},
              0x40);
  t.directory(0x40, {{305, 2, 8, 0xA0}, text_at(272, 0xB0)}, 0);
  t.directory(0x100, {text_at(271, 0xA0)}, 0);
  t.text(0x80, std::string("FIRSTMAKE\0", 10));
  t.text(0x90, std::string("FIRSTMODEL\0", 11));
  t.text(0xA0, std::string("NOTATEXT\0", 9));
  t.text(0xB0, std::string("SECONDMODEL\0", 12));
  input_state in(t.bytes.data);
  t.scan(in);
  EXPECT_STREQ(in.st.make, "FIRSTMAKE");
  EXPECT_STREQ(in.st.model, "SECONDMODEL");
}

TEST(ScanTest, ChainThatLoopsOrLeavesTheFileStopsKeepingWhatWasRead) {
  // Three directories: the first holds Make and Model "A", the second replaces the model
  // with "B", the third is empty and links to where the case says. Going round the loop
  // again would bring "A" back.
  struct Case {
    const char* name;
    std::int64_t next;  // -1 stands for the length of the file behind base
  };
  const Case cases[] = {
      {"back to the first", 8},
      {"back to the second", 0x40},
      {"to itself", 0x58},
      {"before the start", -11},
      {"far before the start", INT32_MIN},
      {"one byte before the end", -2},
      {"the end", -1},
      {"far behind the end", 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tiff_layout t(order::little);
    t.directory(8, {text_at(271, 0x80), text_at(272, 0x90)}, 0x40);
    t.directory(0x40, {text_at(272, 0x98)}, 0x58);
    const std::uint32_t next_field = t.directory(0x58, {}, 0);
    t.text(0x80, std::string("MAKE\0", 5));
    t.text(0x90, std::string("A\0", 2));
    t.text(0x98, std::string("B\0", 2));
    const auto length = static_cast<std::int64_t>(t.bytes.data.size()) - 10;
    const std::int64_t next = c.next == -1 ? length : c.next == -2 ? length - 1 : c.next;
    t.bytes.u32_at(10 + next_field, static_cast<std::uint32_t>(next));
    input_state in(t.bytes.data);
    const scan_work work = t.scan(in);
    EXPECT_STREQ(in.st.make, "MAKE");
    EXPECT_STREQ(in.st.model, "B");
    // Each directory once, each entry once: the work the file holds, not a second round.
    EXPECT_EQ(work.directories, 3);
    EXPECT_EQ(work.entries, 3);
  }
}

TEST(ScanTest, NegativeOffsetsReachDirectoriesAndTextsBeforeTheHeader) {
  // The header at 200; a directory and its texts lie in front of it.
  for (order o : {order::little, order::big}) {
    SCOPED_TRACE(o == order::little ? "II" : "MM");
    tiff_layout t(o, 200, static_cast<std::uint32_t>(-150));
    t.directory(static_cast<std::uint32_t>(-150),
                {text_at(271, static_cast<std::uint32_t>(-190)),
                 text_at(272, static_cast<std::uint32_t>(-180))},
                0);
    t.text(static_cast<std::uint32_t>(-190), std::string("BEFORE\0", 7));
    t.text(static_cast<std::uint32_t>(-180), std::string("FinePix E550\0", 13));
    input_state in(t.bytes.data);
    t.scan(in);
    EXPECT_STREQ(in.st.make, "BEFORE");
    EXPECT_STREQ(in.st.model, "FinePix E550");
  }
}

TEST(ScanTest, DirectoryCutShortByTheEndKeepsTheEntriesBeforeIt) {
  tiff_layout t(order::big, 10, 0x20);
  t.text(8, std::string("CUTMAKE\0", 8));
  t.text(16, std::string("CUTMODEL\0", 9));
  t.directory(0x20, {text_at(271, 8), text_at(272, 16)}, 0);
  t.bytes.u16_at(10 + 0x20, 1000);  // far more entries than the file holds
  t.bytes.resize(10 + 0x20 + 2 + 24);
  input_state in(t.bytes.data);
  const scan_work work = t.scan(in);
  EXPECT_STREQ(in.st.make, "CUTMAKE");
  EXPECT_STREQ(in.st.model, "CUTMODEL");
  EXPECT_LT(work.entries, 1000) << "the entries claimed past the end were read one by one";
}

TEST(ScanTest, HeaderBehindTheEndChangesOnlyTheOrder) {
  input_state in(std::vector<std::uint8_t>(64, 0));
  std::snprintf(in.st.make, sizeof in.st.make, "KEPT");
  std::snprintf(in.st.model, sizeof in.st.model, "ALSO KEPT");
  scan_tiff_directory(in.st, 64);
  EXPECT_EQ(in.st.byte_order, 0xFFFF);
  EXPECT_STREQ(in.st.make, "KEPT");
  EXPECT_STREQ(in.st.model, "ALSO KEPT");
}

TEST(ScanTest, ChainIsFollowedFor65536DirectoriesAndNoFurther) {
  struct Case {
    std::uint32_t make_directory;  // counted from 1 along the chain
    const char* make;
  };
  const Case cases[] = {{65536, "DEEP"}, {65537, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make_directory);
    // Empty directories of 6 bytes each, one after the other, then the one with the Make.
    tiff_layout t(order::little, 10, 8);
    std::uint32_t offset = 8;
    for (std::uint32_t d = 1; d < c.make_directory; ++d, offset += 6)
      t.directory(offset, {}, offset + 6);
    t.directory(offset, {text_at(271, offset + 18)}, 0);
    t.text(offset + 18, std::string("DEEP\0", 5));
    input_state in(t.bytes.data);
    const scan_work work = t.scan(in);
    EXPECT_STREQ(in.st.make, c.make);
    EXPECT_EQ(work.directories, scan_limits::max_directories);
  }
}

TEST(ScanTest, ScanEndsAfterAMillionEntries) {
  // Directories four bytes apart that each claim 65535 entries: their tables overlap inside
  // the file, so every entry is really read. A small directory with the Make ends the chain.
  struct Case {
    std::uint32_t big_directories;
    const char* make;
  };
  const Case cases[] = {{15, "FOUND"}, {17, ""}};  // 15 or 17 times 65535 entries
  constexpr std::uint32_t table = 2 + 12 * 65535;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.big_directories);
    tiff_layout t(order::little, 10, 8);
    const std::uint32_t small = 8 + table + 4 * c.big_directories + 16;
    for (std::uint32_t k = 0; k < c.big_directories; ++k) {
      const std::uint32_t offset = 8 + 4 * k;
      t.bytes.u16_at(t.at(offset), 65535);
      t.bytes.u32_at(t.at(offset + table), k + 1 < c.big_directories ? offset + 4 : small);
    }
    t.directory(small, {text_at(271, small + 18)}, 0);
    t.text(small + 18, std::string("FOUND\0", 6));
    input_state in(t.bytes.data);
    const scan_work work = t.scan(in);
    EXPECT_STREQ(in.st.make, c.make);
    EXPECT_LE(work.entries, scan_limits::max_entries);
    EXPECT_EQ(work.entries, c.big_directories == 15 ? 15 * 65535 + 1 : scan_limits::max_entries);
  }
}

}  // namespace
}  // namespace tesmor
