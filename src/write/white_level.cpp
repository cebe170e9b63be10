#include "write/white_level.hpp"

#include <array>
#include <cstring>

namespace tesmor {

namespace {

constexpr int bin_shift = 4;
constexpr int histogram_bins = 65536 >> bin_shift;  // every bin that a 16-bit sample reaches
constexpr double white_fraction = 0.01;  // the brightest 1% of samples set the white level

using histogram = white_level_counts;
static_assert(std::tuple_size_v<histogram> == histogram_bins);

// Counting every sample, or only as much as keeps the bins from floor's upwards exact (floor
// at least 1), which costs little when floor lies near the white level since few samples
// reach it: a group of 16 samples is first tested at once, in two vectors of eight, and only
// a group holding a sample at or above floor is counted, whole. The bins below floor's are
// then left incomplete. The vectors are GCC's and Clang's extension, which a target without
// vector instructions compiles to plain ones: one path for every target.
// 13% on one -2 file, 19% on a batch of 24, over testing each sample (bench/run.sh)
constexpr std::size_t group_samples = 16;
using eight_samples = std::uint16_t __attribute__((vector_size(16)));

bool group_reaches(const std::uint16_t* group, std::uint16_t floor) {
  eight_samples first;
  eight_samples second;
  std::memcpy(&first, group, sizeof first);
  std::memcpy(&second, group + 8, sizeof second);
  const auto reached = (first >= floor) | (second >= floor);  // each lane all ones or zero
  std::uint64_t halves[2];
  static_assert(sizeof halves == sizeof reached);
  std::memcpy(halves, &reached, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

void count_samples(const std::uint16_t* samples, std::size_t count, std::uint16_t floor,
                   histogram& counts) {
  std::size_t i = 0;
  for (; i + group_samples <= count; i += group_samples) {
    if (floor > 0 && !group_reaches(samples + i, floor)) continue;
    for (std::size_t k = 0; k < group_samples; ++k) ++counts[samples[i + k] >> bin_shift];
  }
  for (; i < count; ++i) ++counts[samples[i] >> bin_shift];
}

// The highest bin, down to lowest, at which the count from the top passes threshold, or
// lowest - 1 when none does.
int top_bin(const histogram& counts, std::uint64_t threshold, int lowest) {
  std::uint64_t total = 0;
  int bin = histogram_bins - 1;
  for (; bin >= lowest; --bin) {
    total += counts[static_cast<std::size_t>(bin)];
    if (total > threshold) break;
  }
  return bin;
}

// A bin most likely a little below the white level's, from a sample of the samples: 64
// neighbours out of every 4093 (a prime, so that the sample moves across the columns of an
// image instead of keeping to the same ones in every row), where its own count from the
// top passes twice the white fraction. Below some size the sample would say little.
constexpr std::size_t probe_samples = 64;
constexpr std::size_t probe_stride = 4093;
constexpr std::size_t least_for_probe = std::size_t{1} << 16;
// 26% on one -2 file, 40% on a batch of 24, over counting every sample (bench/run.sh)

int likely_floor_bin(const std::uint16_t* samples, std::size_t count, histogram& probe) {
  if (count < least_for_probe) return 0;
  probe.fill(0);
  std::uint64_t probed = 0;
  for (std::size_t at = 0; at + probe_samples <= count; at += probe_stride) {
    for (std::size_t k = 0; k < probe_samples; ++k) ++probe[samples[at + k] >> bin_shift];
    probed += probe_samples;
  }
  return top_bin(probe,
                 static_cast<std::uint64_t>(2 * white_fraction * static_cast<double>(probed)), 1);
}

}  // namespace

// The white level depends only on the bins from its own upwards. So when the samples at or
// above a guessed floor bin are counted alone and their count from the top passes the
// threshold at some bin, that bin is the white level's, exactly as with every sample
// counted; when it does not, the guess was too high and every sample is counted. The probe,
// the upper count and the full one take the counts in turn.
std::int32_t white_level(const std::uint16_t* samples, std::size_t count, histogram& counts) {
  const auto threshold = static_cast<std::uint64_t>(white_fraction * static_cast<double>(count));
  if (const int floor_bin = likely_floor_bin(samples, count, counts); floor_bin > 1) {
    counts.fill(0);
    count_samples(samples, count, static_cast<std::uint16_t>(floor_bin << bin_shift), counts);
    if (const int bin = top_bin(counts, threshold, floor_bin); bin >= floor_bin) {
      return bin << bin_shift;
    }
  }
  counts.fill(0);
  count_samples(samples, count, 0, counts);
  return top_bin(counts, threshold, 1) << bin_shift;  // bin 0 is never counted
}

}  // namespace tesmor
