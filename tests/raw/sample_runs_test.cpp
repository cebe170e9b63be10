// read_sample_runs must give exactly what read_samples and skip_samples give run by run:
// the same samples, the same zeros where the file ends, the same samples_missing, whatever
// the batching into system calls does with the runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "input_state.hpp"
#include "raw/byte_order.hpp"
#include "raw/sample_reader.hpp"

namespace tesmor {
namespace {

using fixtures::input_state;

// A run pattern: a count of samples, read when keep is set, passed over otherwise.
struct step {
  std::size_t count;
  bool keep;
};

// Neighbouring bytes differ by 7 or 8 modulo 256, so a read shifted by a single byte gives other
// samples; i / 251 keeps the pattern from repeating every 256 bytes.
std::vector<std::uint8_t> numbered_bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// The common result of the three ways of reading below. They initialise it with the buffers alone,
// which leaves missing and position at their defaults until the runs are done.
struct outcome {
  std::vector<std::vector<std::uint16_t>> kept;
  bool missing = false;
  long position = 0;
};

// Each kept buffer starts filled with a marker, so that a sample left unassigned shows.
std::vector<std::vector<std::uint16_t>> buffers_for(const std::vector<step>& steps) {
  std::vector<std::vector<std::uint16_t>> kept;
  for (const step& s : steps) {
    if (s.keep) kept.emplace_back(s.count, std::uint16_t{0xBEEF});
  }
  return kept;
}

// The reference for the other two: one call for each step, on an input of its own, so no state
// carries over from the reading it is compared with.
outcome run_by_run(const std::vector<std::uint8_t>& bytes, std::uint16_t mark, long start,
                   const std::vector<step>& steps) {
  input_state in(bytes);
  in.st.byte_order = mark;
  std::fseek(in.file(), start, SEEK_SET);
  outcome out{buffers_for(steps)};
  std::size_t k = 0;
  for (const step& s : steps) {
    if (s.keep) {
      // The buffers were made from the same steps in the same order, so advancing k on kept steps
      // alone keeps them paired.
      read_samples(in.st, out.kept[k++].data(), s.count);
    } else {
      skip_samples(in.st, static_cast<std::int64_t>(s.count));
    }
  }
  out.missing = in.st.samples_missing;
  out.position = std::ftell(in.file());
  return out;
}

// file_size_seen is what the decoder state is told, apart from the real length of bytes, so that a
// test can pass 0 for an unknown size.
outcome all_at_once(const std::vector<std::uint8_t>& bytes, std::uint16_t mark, long start,
                    const std::vector<step>& steps, std::int64_t file_size_seen,
                    sample_order order = sample_order::host) {
  input_state in(bytes);
  in.st.byte_order = mark;
  in.st.file_size = file_size_seen;
  std::fseek(in.file(), start, SEEK_SET);
  outcome out{buffers_for(steps)};
  std::vector<sample_run> runs;
  std::size_t k = 0;
  // Passed-over steps become runs with a null pointer and use up no buffer, so k advances only for
  // kept ones.
  for (const step& s : steps) runs.push_back({s.keep ? out.kept[k++].data() : nullptr, s.count});
  read_sample_runs(in.st, runs.data(), runs.size(), order);
  out.missing = in.st.samples_missing;
  out.position = std::ftell(in.file());
  return out;
}

// The same runs through one reader, a few at a time, as the loaders read them block by block.
outcome in_several_reads(const std::vector<std::uint8_t>& bytes, const std::vector<step>& steps,
                         std::size_t runs_per_read) {
  input_state in(bytes);
  // Fixed to one mark, so the reference must be read with 0x4D4D as well.
  in.st.byte_order = 0x4D4D;
  outcome out{buffers_for(steps)};
  std::vector<sample_run> runs;
  std::size_t k = 0;
  for (const step& s : steps) runs.push_back({s.keep ? out.kept[k++].data() : nullptr, s.count});
  {
    // The inner block ends the reader's life before the flag and the stream position are taken, so
    // they are seen as they stand once the reader is gone.
    sample_reader reader(in.st);
    // The last batch takes what is left: 100 runs at 64 a read go as 64 and 36. A runs_per_read of
    // 0 would loop for ever.
    for (std::size_t first = 0; first < runs.size(); first += runs_per_read) {
      reader.read(runs.data() + first, std::min(runs_per_read, runs.size() - first));
    }
  }
  out.missing = in.st.samples_missing;
  out.position = std::ftell(in.file());
  return out;
}

// Gives 2 * pairs runs, a passed-over row ahead of each kept one, so kept samples are never next
// to each other in the file unless they share a row.
std::vector<step> rows(std::size_t pairs, std::size_t width) {
  std::vector<step> steps;
  for (std::size_t i = 0; i < pairs; ++i) {
    steps.push_back({width, false});
    steps.push_back({width, true});
  }
  return steps;
}

TEST(SampleRunsTest, MatchesRunByRunReadsWhereverTheFileEnds) {
  struct Case {
    const char* name;
    std::vector<step> steps;
    long start;
  };
  // The long cases are sized against the file lengths below. 1400 runs of 3 samples take 8400
  // bytes, cut by a file of 6001 and held by one of 18001; the 200000-sample case ends at byte
  // 410003, which only the file of 430000 holds. The start at 1048576 lies behind them all.
  const std::vector<Case> cases = {
      {"no runs", {}, 0},
      {"empty runs among others", {{0, true}, {3, true}, {0, false}, {0, true}, {5, true}}, 2},
      {"interleaved rows", rows(40, 37), 6},
      {"more runs than one call takes", rows(700, 3), 0},
      {"more bytes than one call takes", {{200000, true}, {5000, false}, {1, true}}, 1},
      {"a skip larger than the scratch area", {{3, true}, {9000, false}, {4, true}}, 0},
      {"a start past the end", {{4, true}, {4, false}, {4, true}}, 1 << 20},
  };
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{301}, std::size_t{5000}, std::size_t{6001},
        std::size_t{18001}, std::size_t{430000}}) {
    const std::vector<std::uint8_t> bytes = numbered_bytes(size);
    for (const Case& c : cases) {
      for (const std::uint16_t mark : {std::uint16_t{0x4949}, std::uint16_t{0x4D4D}}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", file of " << size << " bytes, mark " << std::hex << mark);
        const outcome want = run_by_run(bytes, mark, c.start, c.steps);
        // Told the true size here, so the recorded size and the stream agree.
        const outcome got =
            all_at_once(bytes, mark, c.start, c.steps, static_cast<std::int64_t>(size));
        EXPECT_EQ(got.kept, want.kept);
        EXPECT_EQ(got.missing, want.missing);
        // Once samples are missing, only the samples and the flag have to agree; where the stream
        // stops is left open.
        if (!want.missing) {
          EXPECT_EQ(got.position, want.position);
        }
      }
    }
  }
}

TEST(SampleRunsTest, SeveralReadsContinueWhereTheLastEnded) {
  // 100 runs of 23 samples, 4600 bytes. A file of 2001 bytes ends one byte into sample 1000,
  // inside a kept run, while 9200 bytes hold twice what is asked for.
  const std::vector<step> steps = rows(50, 23);
  for (const std::size_t size : {std::size_t{0}, std::size_t{2001}, std::size_t{9200}}) {
    SCOPED_TRACE(size);
    const std::vector<std::uint8_t> bytes = numbered_bytes(size);
    const outcome want = run_by_run(bytes, 0x4D4D, 0, steps);
    // Batches of 1 and 3 split the rows at different points, and 3 also separates a passed-over
    // row from its kept one; 64 needs just two reads.
    for (const std::size_t runs_per_read : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
      const outcome got = in_several_reads(bytes, steps, runs_per_read);
      EXPECT_EQ(got.kept, want.kept);
      EXPECT_EQ(got.missing, want.missing);
      if (!want.missing) {
        EXPECT_EQ(got.position, want.position);
      }
    }
  }
}

TEST(SampleRunsTest, FileOrderLeavesTheBytesAsStored) {
  const std::vector<std::uint8_t> bytes = numbered_bytes(9001);  // ends inside a sample
  // The runs ask for 9840 bytes, more than the file has, so both orders are also compared where
  // samples are missing.
  const std::vector<step> steps = rows(60, 41);
  for (const std::uint16_t mark : {std::uint16_t{0x4949}, std::uint16_t{0x4D4D}}) {
    SCOPED_TRACE(mark);
    // True when mark and machine agree, both little or both big endian; the stored samples then
    // already equal the host's and must not be swapped.
    const bool host_is_file_order =
        (mark == 0x4949) == (std::endian::native == std::endian::little);
    const outcome host = all_at_once(bytes, mark, 0, steps, 9001);
    const outcome file = all_at_once(bytes, mark, 0, steps, 9001, sample_order::file);
    ASSERT_EQ(file.kept.size(), host.kept.size());
    for (std::size_t k = 0; k < host.kept.size(); ++k) {
      std::vector<std::uint16_t> in_host_order = file.kept[k];
      if (!host_is_file_order) {
        // Swaps a copy, sample by sample; the zeros standing for missing samples stay 0.
        for (std::uint16_t& v : in_host_order) v = swapped(v);
      }
      EXPECT_EQ(in_host_order, host.kept[k]);
    }
    EXPECT_EQ(file.missing, host.missing);
    EXPECT_TRUE(file.missing);
  }
}

// A stream whose size is unknown (not a regular file) is read run by run, so passing over
// samples beyond the recorded size of 0 raises samples_missing, as skip_samples does; the
// samples read are the same.
TEST(SampleRunsTest, UnknownSizeGoesRunByRun) {
  const std::vector<std::uint8_t> bytes = numbered_bytes(4000);
  // 20 runs of 50 samples take 2000 of the 4000 bytes, so the file really holds them all and any
  // difference in the flag comes from the recorded size alone.
  const std::vector<step> steps = rows(10, 50);
  const outcome unknown = all_at_once(bytes, 0x4949, 0, steps, 0);
  const outcome known = all_at_once(bytes, 0x4949, 0, steps, 4000);
  EXPECT_TRUE(unknown.missing);
  EXPECT_FALSE(known.missing);
  EXPECT_EQ(unknown.kept, known.kept);
}

}  // namespace
}  // namespace tesmor
