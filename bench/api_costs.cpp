// The library against the program, inside one process, in paired rounds (the order of the two
// alternating from round to round): reading a file through tesmor_read_file against the
// program's load of it (open, identify, raster, loader: the steps convert_file takes, with
// fresh memory as a run of one file has), and encoding it into memory through tesmor_encode
// against the program's write of it to a new file of its own. Prints for each file and writer the
// median time of each and the median ratio of the pairs with its quartiles.
//
//   tesmor_bench_api [--rounds N] OUTPUT-FOLDER FILE...
#include <tesmor/tesmor.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "front/base/kept_buffer.hpp"
#include "front/conversion.hpp"
#include "spread.hpp"
#include "write/writers.hpp"

namespace {

using bench::quantile;

using namespace tesmor;
using clock_type = std::chrono::steady_clock;

std::string output_name;

// Times one call; the output a write left is removed afterwards, untimed, so that every write
// makes a new file as a run of one file into a fresh folder does (a write over an earlier
// output also writes the file out to the disk before it takes the name).
double seconds_of(void (*work)(const char*, int), const char* name, int format) {
  const auto start = clock_type::now();
  work(name, format);
  const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
  std::remove(output_name.c_str());
  return seconds;
}

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
  }
}

// The program's load, with the memory a run of one file starts with.
void program_load(const char* name, int format) {
  decoder_state st;
  raw_input input(name);
  check(identify_input(st, input).ok(), "identify");
  kept_buffer raster;
  kept_buffer block;
  check(load_raster(st, &writer_options[format], &raster, block, nullptr).ok(), "load");
}

void library_read(const char* name, int) {
  tesmor_image image;
  check(tesmor_read_file(name, &image, nullptr) == TESMOR_OK, "read");
  tesmor_image_free(&image);
}

// The image that the writes take, read once.
tesmor_image image;

void program_write(const char*, int format) {
  decoder_state st;
  std::memcpy(st.make, image.make, sizeof st.make);
  std::memcpy(st.model, image.model, sizeof st.model);
  st.width = image.width;
  st.height = image.height;
  st.raster = image.samples;
  kept_buffer writer_memory;
  kept_buffer block;
  st.writer_memory = &writer_memory;
  st.block_memory = &block;
  check(write_to_file(st, writer_options[format].writer, output_name, nullptr, nullptr).ok(),
        "write");
}

void library_encode(const char*, int format) {
  unsigned char* data;
  std::size_t size;
  check(tesmor_encode(&image, static_cast<tesmor_format>(format), 1.0f, &data, &size, nullptr) ==
            TESMOR_OK,
        "encode");
  tesmor_buffer_free(data);
}

// Times a against b over the rounds, in turn, and prints one line.
void pair(const char* what, const char* file, int format, void (*a)(const char*, int),
          void (*b)(const char*, int), int rounds) {
  std::vector<double> times_a, times_b, ratios;
  seconds_of(a, file, format);  // the page cache and the allocator warm
  seconds_of(b, file, format);
  for (int round = 0; round < rounds; ++round) {
    double ta = 0;
    double tb = 0;
    if (round % 2 == 0) {
      ta = seconds_of(a, file, format);
      tb = seconds_of(b, file, format);
    } else {
      tb = seconds_of(b, file, format);
      ta = seconds_of(a, file, format);
    }
    times_a.push_back(ta);
    times_b.push_back(tb);
    ratios.push_back(ta / tb);
  }
  const char* slash = std::strrchr(file, '/');
  // The format as the command line chooses it; a load is the same for every one.
  static const char* const options[] = {"-2", "-3", "-4", "-2 -T", "-4 -T"};
  std::printf("| %s | %s | %s | %.2f | %.2f | %.3f [%.3f, %.3f] |\n", what,
              slash != nullptr ? slash + 1 : file, a == library_read ? "-" : options[format],
              1e3 * quantile(times_a, 0.5), 1e3 * quantile(times_b, 0.5), quantile(ratios, 0.5),
              quantile(ratios, 0.25), quantile(ratios, 0.75));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 21;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--rounds") == 0) {
    rounds = std::atoi(argv[2]);
    first = 3;
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: %s [--rounds N] OUTPUT-FOLDER FILE...\n", argv[0]);
    return 2;
  }
  output_name = std::string(argv[first]) + "/api-costs.out";
  std::printf(
      "| work (library / program) | file | format | library ms | program ms | ratio [quartiles] "
      "|\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int i = first + 1; i < argc; ++i) {
    pair("read / load", argv[i], 0, library_read, program_load, rounds);
    check(tesmor_read_file(argv[i], &image, nullptr) == TESMOR_OK, "read");
    for (const int format : {TESMOR_PGM8, TESMOR_PSD, TESMOR_PGM16, TESMOR_TIFF16}) {
      pair("encode / write", argv[i], format, library_encode, program_write, rounds);
    }
    tesmor_image_free(&image);
  }
  std::remove(output_name.c_str());
  return 0;
}
