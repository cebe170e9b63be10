// The per-file conversion as the fuzz target and the benchmark call it: with a stream of
// their own, which must stay theirs whatever happens to the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "front/base/decoder_state.hpp"
#include "front/convert.hpp"
#include "front/options.hpp"
#include "process.hpp"
#include "raf_builder.hpp"

namespace tesmor {
namespace {

// A writer whose memory cannot be had, as a writer's tables under a memory limit: the file is
// abandoned before anything of it goes out.
void out_of_memory_before_any_byte(decoder_state&, std::FILE*) {
  out_of_memory(nullptr, out_of_memory_in::main);
}

// A caller's stream that keeps what is written to it and counts how often it is closed.
struct sink {
  std::string bytes;
  int closes = 0;
};

ssize_t sink_write(void* cookie, const char* data, std::size_t size) {
  static_cast<sink*>(cookie)->bytes.append(data, size);
  return static_cast<ssize_t>(size);
}

int sink_close(void* cookie) {
  ++static_cast<sink*>(cookie)->closes;
  return 0;
}

// The lowest free descriptor: the same before and after a conversion that leaks none.
int lowest_free_descriptor() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(fd);
  return fd;
}

class ConvertFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::write_file(input,
                         fixtures::camera_file(
                             fixtures::shape_named("FinePix S3Pro"), fixtures::order::big,
                             [](int r, int c) { return static_cast<std::uint16_t>(r + c); }, 2)
                             .bytes());
    st.writer = out_of_memory_before_any_byte;
  }
  // Converts the input, giving its status and what it printed.
  int convert(std::string& err) {
    testing::internal::CaptureStderr();
    const int status = convert_file(st, run, input.c_str());
    err = testing::internal::GetCapturedStderr();
    return status;
  }
  fixtures::temp_dir dir;
  const std::string input = (dir / "a.raf").string();
  decoder_state st;
  run_settings run;
};

TEST_F(ConvertFileTest, CallersStreamStaysOpenWhenTheWriterRunsOutOfMemory) {
  sink s;
  std::FILE* out = fopencookie(&s, "wb", {nullptr, sink_write, nullptr, sink_close});
  ASSERT_NE(out, nullptr);
  run.output_stream = out;
  run.output_stream_name = "the sink";

  std::string err;
  EXPECT_EQ(convert(err), 1);
  EXPECT_EQ(err, input + ": Out of memory in main()\n");
  // Closed here, the caller's own close would be a second one.
  ASSERT_EQ(s.closes, 0) << "the conversion closed the caller's stream";
  EXPECT_GE(std::fputs(" and more", out), 0);
  EXPECT_EQ(std::fclose(out), 0);
  EXPECT_EQ(s.closes, 1);
  EXPECT_EQ(s.bytes, " and more");
}

TEST_F(ConvertFileTest, OwnOutputIsClosedAndRemovedWhenTheWriterRunsOutOfMemory) {
  const int free_before = lowest_free_descriptor();
  std::string err;
  EXPECT_EQ(convert(err), 1);
  EXPECT_EQ(err, input + ": Out of memory in main()\n");
  EXPECT_EQ(lowest_free_descriptor(), free_before) << "the output file was left open";
  EXPECT_EQ(fixtures::names_in(dir.path()), (std::set<std::string>{"a.raf"}));
}

}  // namespace
}  // namespace tesmor
