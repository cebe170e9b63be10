/*
 * Builds RAF files as byte vectors, runs them through identify_file and compares the result with
 * what a user would see. The tests lay a file out with raf_file or byte_layout, often patch header
 * bytes at fixed positions, wrap it in an input_state and hand that to identify(), which returns a
 * status and the message text. Because the state outlives the call, a test can then look at the
 * make, model, size, loader and read position left in it. Refusals are told apart by their exact
 * text: unsupported format, camera not supported, or unexpected end of file.
 */
#include "raw/identify.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input_state.hpp"
#include "load/loaders.hpp"
#include "raf_builder.hpp"
#include "raw/messages.hpp"

namespace tesmor {
namespace {

using fixtures::byte_layout;
using fixtures::input_state;
using fixtures::order;
using fixtures::raf_file;

struct outcome {
  int status;
  std::string err;
};

// The status, and the message of a refusal as the program prints it after the file's name.
outcome identify(input_state& in) {
  // The capture must surround the call: anything identify_file printed itself would end up in err
  // and break the exact comparisons, so a message can appear only once.
  testing::internal::CaptureStderr();
  const file_error error = identify_file(in.st);
  std::string err = testing::internal::GetCapturedStderr();
  char text[256];
  // When refusal() has no text to give, err stays as captured, which is why the tests expect an
  // empty string for a file that is identified.
  if (raw_messages::refusal(error, in.st, text, sizeof text)) {
    err += std::string(in.st.input_name) + ": " + text + "\n";
  }
  return {error == file_error::none ? 0 : 1, err};
}

std::string unsupported_format() { return "input.raf: unsupported file format.\n"; }
// The message shows the tabs and newlines of these texts as '?'.
std::string not_supported(const std::string& make, std::string model) {
  std::replace_if(
      model.begin(), model.end(), [](char c) { return c == '\t' || c == '\n'; }, '?');
  return "input.raf: " + make + " " + model + " is not supported.\n";
}

TEST(IdentifyTest, FileWithoutTheMagicIsAnUnsupportedFormat) {
  const std::vector<std::uint8_t> good = raf_file::with_camera("FUJIFILM", "FinePix S5000").bytes();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Overwrites the first bytes of a good file and keeps the rest, so the head alone can cause the
  // refusal. Nothing is inserted: "XFUJIFILM" replaces nine bytes and leaves the magic starting at
  // 1 instead of 0.
  auto with_head = [&](const std::string& head) {
    return byte_layout(order::big, good).text_at(0, head).data;
  };
  const Case cases[] = {
      {"empty", {}},
      {"seven bytes of the magic", {'F', 'U', 'J', 'I', 'F', 'I', 'L'}},
      {"last letter differs", with_head("FUJIFILX")},
      {"lower case", with_head("fujifilm")},
      {"one byte in front", with_head("XFUJIFILM")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_state in(c.bytes);
    const outcome r = identify(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, unsupported_format());
  }
}

// A RAF whose TIFF data all lies in front of the header field at 84, so that only the
// header fields decide between a whole file and one cut short: a preview at 0 puts the
// TIFF header at 12, its directory at 20 and the two texts at 50 and 55.
std::vector<std::uint8_t> compact_raf(std::size_t length) {
  byte_layout l(order::little);
  l.text_at(0, "FUJIFILM").be32_at(84, 0);
  // TIFF offsets count from the header at 12: the 8 here leads to the directory at 20, and the
  // values 38 and 43 below lead to the texts at 50 and 55.
  l.text_at(12, "II").u16_at(14, 42).u32_at(16, 8);
  l.u16_at(20, 2);
  l.u16_at(22, 271).u16_at(24, 2).u32_at(26, 5).u32_at(30, 38);
  l.u16_at(34, 272).u16_at(36, 2).u32_at(38, 14).u32_at(42, 43);
  l.u32_at(46, 0);
  // The explicit length of 19 keeps both NULs; a string made from the bare literal would end after
  // "ACME".
  l.text_at(50, std::string("ACME\0FinePix S5000\0", 19));
  l.resize(length);
  return l.data;
}

TEST(IdentifyTest, MagicWithoutBothHeaderFieldsIsAnUnsupportedFormat) {
  struct Case {
    std::size_t length;
    int status;
  };
  // The second header field fills bytes 100 to 103, so 104 is the shortest length that holds it
  // whole, and at 103 only its last byte is missing.
  const Case cases[] = {{103, 1}, {104, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    input_state in(compact_raf(c.length));
    const outcome r = identify(in);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.status == 1 ? unsupported_format() : "");
  }
}

TEST(IdentifyTest, CleansTheTextsUpBeforeTheLookUp) {
  struct Case {
    std::string make, model;
    const char* message_make;  // null when the camera is supported
    const char* message_model;
  };
  // Trailing spaces go first, from both texts. If the model then starts with the make, as many
  // characters as the make has plus one more are dropped: with "FUJI", five go from "FUJIFILM
  // FinePix S5000" and "ILM FinePix S5000" is left. Trimming the make first matters, since
  // "FUJIFILM " with its space would take ten characters instead of nine. Tabs and leading spaces
  // stay. The make itself does not decide support, as the "ACME" row shows.
  const Case cases[] = {
      {"FUJIFILM", "FUJIFILM FinePix S5000", nullptr, nullptr},
      {"FUJIFILM", "FinePix S5000", nullptr, nullptr},
      {"FUJIFILM   ", "FinePix F810   ", nullptr, nullptr},
      {"ACME", "FinePix F810", nullptr, nullptr},
      {"FUJIFILM\t", "FinePix F810", nullptr, nullptr},
      {"FUJIFILM", "FUJIFILM_FinePix S5000", nullptr, nullptr},  // any one character goes
      {"FUJIFILM ", "FUJIFILM FinePix S5000 ", nullptr, nullptr},
      {"FUJIFILM", "FUJIFILMFinePix S5000", "FUJIFILM", "inePix S5000"},
      {"FUJIFILM", "FUJIFILM  FinePix S5000", "FUJIFILM", " FinePix S5000"},
      {"FUJI", "FUJIFILM FinePix S5000", "FUJI", "ILM FinePix S5000"},
      {"FUJIFILM", "FinePix F810\t", "FUJIFILM", "FinePix F810\t"},
      {"FUJIFILM", " FinePix F810", "FUJIFILM", " FinePix F810"},
      {"FUJIFILM", "FUJIFILM", "FUJIFILM", ""},
      {"FUJIFILM", "FUJIFILM   ", "FUJIFILM", ""},
      {"FUJIFILM", "", "FUJIFILM", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.make) + " / " + testing::PrintToString(c.model));
    input_state in(raf_file::with_camera(c.make, c.model).bytes());
    const outcome r = identify(in);
    if (c.message_make == nullptr) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, not_supported(c.message_make, c.message_model));
      // The message shows a tab as '?', so the stored model is compared separately to prove that
      // the tab is still in it.
      EXPECT_STREQ(in.st.model, c.message_model);
    }
  }
}

TEST(IdentifyTest, ModelThatEqualsTheMakeBecomesEmptyWhateverFollowsIt) {
  // Bytes behind the model's NUL look like a supported model; they must not become one.
  raf_file f;
  // The length of 22 carries the bytes behind the NUL into the file. Dropping the make's eight
  // characters and one more without regard to the NUL would land exactly on "FinePix S5000", a
  // supported model.
  f.directories = {{fixtures::text_entry(271, "FUJIFILM"),
                    fixtures::text_entry(272, std::string("FUJIFILM\0FinePix S5000", 22))}};
  input_state in(f.bytes());
  const outcome r = identify(in);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, not_supported("FUJIFILM", ""));
  EXPECT_STREQ(in.st.model, "");
}

// The TIFF header is expected 12 bytes behind the preview position. As a signed number 0xFFFFFFF4
// is -12, which puts the header at 0, on top of the magic, while 0x7FFFFFFF plus 12 no longer fits
// in 32 signed bits.
TEST(IdentifyTest, PreviewPositionAnywhereEndsWithOneMessage) {
  // Wherever the header says the preview is, identification ends and explains itself once.
  for (std::uint32_t preview :
       {0u, 1u, 0xFFFFFFF4u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00100000u}) {
    SCOPED_TRACE(preview);
    const std::vector<std::uint8_t> bytes =
        byte_layout(order::big, raf_file::with_camera("FUJIFILM", "FinePix S5000").bytes())
            .be32_at(84, preview)
            .data;
    input_state in(bytes);
    const outcome r = identify(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, unsupported_format());
  }
}

TEST(IdentifyTest, MissingOrBlankMakeIsAnUnsupportedFormat) {
  struct Case {
    const char* name;
    std::vector<std::vector<fixtures::entry>> directories;
  };
  // Wherever a model is present it is a supported one, so only the make can cause the refusal. A
  // make of spaces is empty once trimmed and counts as missing.
  const Case cases[] = {
      {"model only", {{fixtures::text_entry(272, "FinePix S5000")}}},
      {"spaces only",
       {{fixtures::text_entry(271, "   "), fixtures::text_entry(272, "FinePix S5000")}}},
      {"empty make", {{fixtures::text_entry(271, ""), fixtures::text_entry(272, "FinePix S5000")}}},
      {"no directory", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raf_file f;
    f.directories = c.directories;
    input_state in(f.bytes());
    const outcome r = identify(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, unsupported_format());
  }
}

TEST(IdentifyTest, EveryTableModelIsIdentifiedInEitherOrder) {
  struct Case {
    const char* model;
    std::int32_t width, height;
    loader_fn loader;
  };
  // The S3Pro file carries two whole raw rows and a part of a third behind its samples.
  const Case cases[] = {
      {"FinePixS2Pro", 2144, 1440, load_s2pro},
      {"FinePix S3Pro", 2176, 2, load_s3pro},
      {"FinePix S5000", 1472, 1078, load_interleaved_rows},
      {"FinePix S7000", 2048, 1540, load_interleaved_rows},
      {"FinePix E550", 2048, 1540, load_interleaved_rows},
      {"FinePix F810", 2048, 1540, load_interleaved_rows},
      {"FinePix F700", 2944, 1084, load_interleaved_rows},
      {"FinePix S20Pro", 2944, 1084, load_interleaved_rows},
  };
  for (order o : {order::little, order::big}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.model << (o == order::little ? " II" : " MM"));
      // The make in front of the model has to be stripped before the look-up, and the stored model
      // is later compared with the bare table name.
      raf_file f = raf_file::with_camera("FUJIFILM", std::string("FUJIFILM ") + c.model);
      f.byte_order = o;
      f.preview_position = 300;
      f.data_offset = 0x12340;  // big enough that reading it in the TIFF order would show
      // These are 8804 samples of two bytes, 17608 bytes in all: two raw rows of 8704 and 200
      // bytes over, hence the S3Pro height of 2.
      f.samples.assign(2 * 4352 + 100, 0x0FA0);
      input_state in(f.bytes());
      const outcome r = identify(in);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_STREQ(in.st.make, "FUJIFILM");
      EXPECT_STREQ(in.st.model, c.model);
      EXPECT_EQ(in.st.width, c.width);
      EXPECT_EQ(in.st.height, c.height);
      EXPECT_EQ(in.st.loader, c.loader);
      EXPECT_EQ(in.st.data_offset, 0x12340);
      EXPECT_EQ(in.st.byte_order, o == order::little ? 0x4949 : 0x4D4D);
      // The position is checked before get(), which moves it. The byte read then shows that the
      // input stands on the first sample, 0x0FA0, whose low byte comes first in an II file.
      EXPECT_EQ(in.input().position(), 0x12340);
      EXPECT_EQ(in.input().get(), o == order::little ? 0xA0 : 0x0F);
    }
  }
}

TEST(IdentifyTest, NearMissModelsAreNotSupported) {
  // The table writes "FinePixS2Pro" without a space but "FinePix S3Pro" with one, so swapping the
  // two spellings must fail. The other rows vary case, length, spacing or a trailing character.
  const char* models[] = {
      "FinePix S2Pro",  "FinePixS3Pro",  "finepix S5000",  "FINEPIX S5000",
      "FinePix S5000x", "FinePix S500",  "FinePix  S5000", "FinePix S5Pro",
      "FinePix E550\n", "FinePix F810.", "S20Pro",         "FinePix",
  };
  for (const char* model : models) {
    SCOPED_TRACE(testing::PrintToString(std::string(model)));
    input_state in(raf_file::with_camera("FUJIFILM", model).bytes());
    const outcome r = identify(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, not_supported("FUJIFILM", model));
  }
}

TEST(IdentifyTest, S3ProHeightCountsWholeRawRowsBehindTheSamplePosition) {
  // behind = file size - data_offset; the height is the whole 8704-byte rows in it.
  struct Case {
    std::int64_t behind;
    std::int32_t height;  // -1: the file ends before a whole raw row
  };
  const std::int64_t row = 8704;
  const Case cases[] = {
      {1000 * row, 1000}, {3 * row + 8703, 3}, {8704, 1}, {8703, -1},
      {4352, -1},         {4351, -1},          {0, -1},   {-4351, -1},
      {-4352, -1},        {-3 * row, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behind);
    raf_file f = raf_file::with_camera("FUJIFILM", "FinePix S3Pro");
    std::vector<std::uint8_t> bytes = f.bytes();
    const auto length = static_cast<std::int64_t>(bytes.size());
    // The samples start where the header part ends, or, for a file shorter than its sample
    // position, that far behind its end.
    const std::int64_t data_offset = c.behind < 0 ? length - c.behind : length;
    bytes = byte_layout(order::big, bytes)
                .be32_at(100, static_cast<std::uint32_t>(data_offset))
                .resize(static_cast<std::size_t>(std::max(length, data_offset + c.behind)))
                .data;
    input_state in(bytes);
    const outcome r = identify(in);
    if (c.height < 0) {
      EXPECT_EQ(r.status, 1);
      // The camera was recognised here, so the refusal speaks of the end of the file and not of an
      // unsupported format.
      EXPECT_EQ(r.err, "input.raf: unexpected end of file.\n");
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(in.st.height, c.height);
      EXPECT_EQ(in.st.width, 2176);
      EXPECT_EQ(in.st.loader, load_s3pro);
      EXPECT_EQ(in.input().position(), data_offset);
    }
  }
}

TEST(IdentifyTest, S3ProSampleOffsetBeforeTheStartHoldsNoRows) {
  // Once read as 2^31 bytes and more behind the samples: a 19 KB file asked for 2 GB.
  for (const std::uint32_t offset : {0x80000010u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(offset);
    raf_file f = raf_file::with_camera("FUJIFILM", "FinePix S3Pro");
    // 19456 bytes hold two whole raw rows, so the file is not too short in itself; only the sample
    // position, negative as a signed number, leads to the refusal.
    f.samples.assign(19456 / 2, 0x1234);
    input_state in(byte_layout(order::big, f.bytes()).be32_at(100, offset).data);
    const outcome r = identify(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "input.raf: unexpected end of file.\n");
  }
}

TEST(IdentifyTest, TextsLeftByAnEarlierFileAreCleared) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  raf_file model_only;
  model_only.directories = {{fixtures::text_entry(272, "FinePix S5000")}};
  const Case cases[] = {
      {"not a RAF", std::vector<std::uint8_t>(200, 'x')},
      {"RAF without a make", model_only.bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_state in(c.bytes);
    // The scan leaves a text alone when no entry names it, so identification has to clear the make
    // beforehand. Otherwise the second case would pass as a FUJIFILM file with a supported model.
    std::snprintf(in.st.make, sizeof in.st.make, "FUJIFILM");
    std::snprintf(in.st.model, sizeof in.st.model, "FinePix S5000");
    in.st.data_offset = 4096;
    const outcome r = identify(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, unsupported_format());
    EXPECT_STREQ(in.st.make, "");
  }
}

TEST(IdentifyTest, HeaderFieldsAreBigEndianWhateverTheTiffOrder) {
  struct Case {
    std::vector<std::uint8_t> field;
    std::int32_t value;
  };
  const Case cases[] = {{{0x00, 0x00, 0x01, 0x02}, 0x0102},
                        {{0x80, 0x00, 0x00, 0x01}, static_cast<std::int32_t>(0x80000001u)},
                        {{0xFF, 0xFF, 0xFF, 0xFE}, -2}};
  for (const Case& c : cases) {
    input_state in(
        byte_layout(order::big).text_at(6, std::string(c.field.begin(), c.field.end())).data);
    // A reader that followed this II mark would turn the first field, 00 00 01 02, into 0x02010000
    // instead of 0x0102.
    in.st.byte_order = 0x4949;
    EXPECT_EQ(read_u32_be_at(in.st, 6), c.value);
  }
}

}  // namespace
}  // namespace tesmor
