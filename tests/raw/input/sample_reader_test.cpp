// The sample reader against a model worked out from the file's bytes alone: a run of count
// samples starting at byte p holds, for each sample wholly inside the file, its two bytes in
// the file's order, and 0 for every other; any byte of a run past the end raises
// samples_missing; afterwards the input stands behind the last run.
#include "raw/input/sample_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "input_state.hpp"
#include "raw/input/byte_order.hpp"

namespace tesmor {
namespace {

using fixtures::input_state;
using bytes = std::vector<std::uint8_t>;

// A run pattern: a count of samples, read when keep is set, passed over otherwise.
struct step {
  // Counted in 16-bit samples, so a run covers twice this many bytes.
  std::size_t count;
  bool keep;
};

// The i / 251 term breaks the 256-byte period that i * 7 alone would have: byte 0 is 0 and byte
// 256 is 1, so a read that lands 256 bytes off does not find the same values.
bytes numbered_bytes(std::size_t size) {
  bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return b;
}

// The result both model and read fill in, so the two can be compared field by field; kept has one
// vector for each step with keep set, in step order, empty runs included.
struct outcome {
  std::vector<std::vector<std::uint16_t>> kept;
  bool missing = false;
  std::int64_t position = 0;
};

// Works sample by sample with no batching. With 5 bytes, start 0 and one run of 3, the samples at
// 0 and 2 are whole, the one at 4 would need byte 5, so it becomes 0, missing is set and the
// position ends at 6.
outcome model(const bytes& file, bool little, std::int64_t start, const std::vector<step>& steps) {
  outcome out;
  auto size = static_cast<std::int64_t>(file.size());
  std::int64_t p = start;
  for (const step& s : steps) {
    std::vector<std::uint16_t> samples;
    // p moves on in the loop header so that the continue for a missing sample still passes over
    // its two bytes.
    for (std::size_t i = 0; i < s.count; ++i, p += 2) {
      if (p + 2 > size) {
        out.missing = true;
        samples.push_back(0);
        continue;
      }
      const auto b0 = file[static_cast<std::size_t>(p)];
      const auto b1 = file[static_cast<std::size_t>(p + 1)];
      samples.push_back(static_cast<std::uint16_t>(little ? b0 | b1 << 8 : b0 << 8 | b1));
    }
    // A passed-over run has by now moved p and may have set missing; only its samples are dropped.
    if (s.keep) out.kept.push_back(samples);
  }
  out.position = p;
  return out;
}

// Each kept buffer starts filled with a marker, so that a sample left unassigned shows.
outcome read(const bytes& file, std::uint16_t mark, std::int64_t start,
             const std::vector<step>& steps, std::size_t runs_per_read,
             sample_order order = sample_order::host) {
  input_state in(file);
  in.st.byte_order = mark;
  in.input().seek(start);
  outcome out;
  for (const step& s : steps) {
    if (s.keep) out.kept.emplace_back(s.count, std::uint16_t{0xBEEF});
  }
  std::vector<sample_run> runs;
  runs.reserve(steps.size());
  std::size_t k = 0;
  // k counts kept steps only, so it pairs a run with its own buffer; a null pointer marks a run to
  // pass over. data() of an empty vector may be null too, which makes no difference for a run of 0
  // samples.
  for (const step& s : steps) runs.push_back({s.keep ? out.kept[k++].data() : nullptr, s.count});
  // Hands over the runs in batches, the last one shorter if need be: 5 runs at 3 a read go as 3
  // and 2. runs_per_read must not be 0, or first would never advance.
  for (std::size_t first = 0; first < runs.size(); first += runs_per_read) {
    read_samples(in.st, runs.data() + first, std::min(runs_per_read, runs.size() - first), order);
  }
  out.missing = in.input().samples_missing();
  out.position = in.input().position();
  return out;
}

// Rows alternate, the passed-over one first. rows(40, 37) gives 80 runs of 74 bytes, 5920 bytes in
// all.
std::vector<step> rows(std::size_t pairs, std::size_t width) {
  std::vector<step> steps;
  for (std::size_t i = 0; i < pairs; ++i) {
    steps.push_back({width, false});
    steps.push_back({width, true});
  }
  return steps;
}

TEST(SampleReaderTest, GivesTheFilesSamplesAndZerosWhereverTheFileEnds) {
  struct Case {
    const char* name;
    std::vector<step> steps;
    std::int64_t start;
  };
  // The patterns end at different bytes, so the file sizes below cut them in different places. The
  // interleaved rows end at byte 5926: 5000 bytes cut them short, 6001 hold them. The skip first
  // ends at byte 18000, so a file of 18001 bytes has just one byte of the next sample.
  const std::vector<Case> cases = {
      {"no runs", {}, 0},
      {"one run", {{3, true}}, 0},
      {"empty runs among others", {{0, true}, {3, true}, {0, false}, {0, true}, {5, true}}, 2},
      {"interleaved rows", rows(40, 37), 6},
      {"many short runs", rows(700, 3), 0},
      {"a long run", {{200000, true}, {5000, false}, {1, true}}, 1},
      {"a long skip between reads", {{3, true}, {9000, false}, {4, true}}, 0},
      {"a skip first", {{9000, false}, {4, true}}, 0},
      {"a start past the end", {{4, true}, {4, false}, {4, true}}, 1 << 20},
  };
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{301}, std::size_t{5000},
        std::size_t{6001}, std::size_t{18001}, std::size_t{430000}}) {
    const bytes file = numbered_bytes(size);
    for (const Case& c : cases) {
      for (const std::uint16_t mark : {std::uint16_t{0x4949}, std::uint16_t{0x4D4D}}) {
        for (const std::size_t runs_per_read : {std::size_t{1}, std::size_t{3}, c.steps.size()}) {
          // The pattern without runs makes c.steps.size() 0, which read cannot take as a batch
          // size.
          if (runs_per_read == 0) continue;
          SCOPED_TRACE(testing::Message()
                       << c.name << ", file of " << size << " bytes, mark " << std::hex << mark
                       << std::dec << ", " << runs_per_read << " runs a read");
          const outcome want = model(file, mark == 0x4949, c.start, c.steps);
          const outcome got = read(file, mark, c.start, c.steps, runs_per_read);
          EXPECT_EQ(got.kept, want.kept);
          EXPECT_EQ(got.missing, want.missing);
          // The model counts on through missing samples, so its position can lie past the end of
          // the file; the two are compared only where every run fits.
          if (!want.missing) {
            EXPECT_EQ(got.position, want.position);
          }
        }
      }
    }
  }
}

TEST(SampleReaderTest, MissingSamplesStayRaisedAfterLaterFullReads) {
  input_state in(bytes{0x01, 0x02, 0x03, 0x04});
  std::uint16_t buffer[2];
  const sample_run none{buffer, 0}, one{buffer, 1}, two{buffer, 2};
  read_samples(in.st, &none, 1);
  EXPECT_FALSE(in.input().samples_missing());
  read_samples(in.st, &one, 1);
  EXPECT_FALSE(in.input().samples_missing());
  // The read before took bytes 0 and 1, so this run wants bytes 2 to 5 of a 4-byte file: its first
  // sample is whole, its second is missing.
  read_samples(in.st, &two, 1);
  EXPECT_TRUE(in.input().samples_missing());
  EXPECT_EQ(buffer[0], 0x0304);
  EXPECT_EQ(buffer[1], 0);
  in.input().seek(0);
  // From position 0 both samples fit, so the flag can only be left over from the read before:
  // neither the seek nor a full read lowers it.
  read_samples(in.st, &two, 1);
  EXPECT_TRUE(in.input().samples_missing());
}

TEST(SampleReaderTest, FileOrderLeavesTheBytesAsStored) {
  const bytes file = numbered_bytes(9001);  // ends inside a sample
  // 120 runs of 41 samples need 9840 bytes, so the file ends early, inside a kept run: byte 9000
  // is the lone first half of sample 31 of run 109, counted from 0.
  const std::vector<step> steps = rows(60, 41);
  for (const std::uint16_t mark : {std::uint16_t{0x4949}, std::uint16_t{0x4D4D}}) {
    SCOPED_TRACE(mark);
    const bool host_is_file_order =
        (mark == 0x4949) == (std::endian::native == std::endian::little);
    const outcome host = read(file, mark, 0, steps, steps.size());
    const outcome stored = read(file, mark, 0, steps, steps.size(), sample_order::file);
    ASSERT_EQ(stored.kept.size(), host.kept.size());
    for (std::size_t k = 0; k < host.kept.size(); ++k) {
      std::vector<std::uint16_t> in_host_order = stored.kept[k];
      if (!host_is_file_order) {
        // Swapping leaves the zeros of missing samples at 0, so they can be compared along with
        // the others.
        for (std::uint16_t& v : in_host_order) v = swapped(v);
      }
      EXPECT_EQ(in_host_order, host.kept[k]);
    }
    EXPECT_EQ(stored.missing, host.missing);
    EXPECT_TRUE(stored.missing);
  }
}

// Pipes, devices and folders count as empty files: every sample is missing.
TEST(SampleReaderTest, AnInputThatIsNotAFileHoldsNoSamples) {
  // The device would hand out zero bytes without end, so zeros in the buffer alone would not show
  // that nothing was read; the size of 0 and the raised samples_missing do.
  raw_input in("/dev/zero");
  ASSERT_EQ(in.open_error(), 0);
  EXPECT_EQ(in.size(), 0);
  decoder_state st;
  st.input_file = &in;
  // Nonzero to begin with, so that the zeros expected below must have been written by the read.
  std::uint16_t buffer[4] = {1, 2, 3, 4};
  const sample_run run{buffer, 4};
  read_samples(st, &run, 1);
  EXPECT_EQ(std::vector<std::uint16_t>(buffer, buffer + 4), std::vector<std::uint16_t>(4, 0));
  EXPECT_TRUE(in.samples_missing());
}

}  // namespace
}  // namespace tesmor
