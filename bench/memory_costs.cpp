// The two costs of memory that every converter holding its image pays, which the performance
// document quotes: a copy of an image's size between two buffers already touched (eight
// buffers in turn, so that the data mostly comes from memory rather than the caches), and the
// first touch of a fresh buffer of that size, taken as tesmor takes its raster. Prints the
// median and quartiles of each, in ms, over RUNS tries:
//
//   tesmor_bench_memory BYTES RUNS
//   -> copy_ms copy_q1 copy_q3 touch_ms touch_q1 touch_q3
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "front/base/kept_buffer.hpp"
#include "spread.hpp"

namespace {

using bench::print_spread;

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tesmor_bench_memory BYTES RUNS\n");
    return 2;
  }
  const auto bytes = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
  const int runs = std::atoi(argv[2]);
  if (bytes == 0 || runs < 1) return 2;

  constexpr std::size_t buffers = 8;
  std::vector<unsigned char*> buffer;
  for (std::size_t b = 0; b < buffers; ++b) {
    buffer.push_back(static_cast<unsigned char*>(tesmor::allocate_large(bytes)));
    if (buffer.back() == nullptr) return 1;
    std::memset(buffer.back(), static_cast<int>(b), bytes);
  }
  std::vector<double> copies;
  for (int i = 0; i < runs; ++i) {
    unsigned char* from = buffer[static_cast<std::size_t>(i) % buffers];
    unsigned char* to = buffer[static_cast<std::size_t>(i + 1) % buffers];
    const auto start = clock_type::now();
    std::memcpy(to, from, bytes);
    copies.push_back(ms_since(start));
  }
  for (unsigned char* b : buffer) tesmor::free_large(b, bytes);

  std::vector<double> touches;
  for (int i = 0; i < runs; ++i) {
    auto* fresh = static_cast<unsigned char*>(tesmor::allocate_large(bytes));
    if (fresh == nullptr) return 1;
    const auto start = clock_type::now();
    for (std::size_t at = 0; at < bytes; at += 4096) fresh[at] = 1;
    touches.push_back(ms_since(start));
    tesmor::free_large(fresh, bytes);
  }
  print_spread(copies, 3);
  print_spread(touches, 3);
  std::printf("\n");
  return 0;
}
