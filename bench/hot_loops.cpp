// Micro-benchmarks of the hot loops, through the library's own entry points: each loader on
// a full-size file held in the page cache, and each writer on a full-size raster, writing to
// /dev/null so that only the conversion is timed.
//
//   tesmor_microbench [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "front/decoder_state.hpp"
#include "raf_builder.hpp"
#include "raw/identify.hpp"
#include "write/writers.hpp"

namespace {

using namespace tesmor;
using namespace tesmor::fixtures;

// Depends on position alone, so a file generated again has the same samples. Values run from 64 to
// at most 64 + 3999 + 16 = 4079, within 12 bits; row 1, col 2 gives 64 + 13 + 3 = 80.
std::uint16_t green(int row, int col) {
  return static_cast<std::uint16_t>(64 + (row * 3 + col * 5) % 4000 + (row ^ col) % 17);
}

// One generated file per camera shape and byte order, kept in the temporary folder.
std::string input_path(int shape, order o) {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "tesmor-microbench";
  std::filesystem::create_directories(dir);
  const std::string path =
      (dir / (std::to_string(shape) + (o == order::little ? "-le.raf" : "-be.raf"))).string();
  // A file already there is reused unchecked, so after a change to green or to the row count the
  // folder must be emptied before new samples are timed.
  if (!std::filesystem::exists(path)) {
    write_file(path, camera_file(camera_shapes[shape], o, green, 1440).bytes());
  }
  return path;
}

void open_input(decoder_state& st, const std::string& path) {
  st.input_name = path.c_str();
  st.input_file.reset(std::fopen(path.c_str(), "rb"));
  struct stat info;
  fstat(fileno(st.input_file.get()), &info);
  st.file_size = info.st_size;
  // The state is reused from one iteration to the next, so the flag is cleared before each load.
  st.samples_missing = false;
  // Has to precede allocate_raster and st.loader: nothing else here sets the image size or picks
  // the loader.
  if (identify_file(st) != 0) std::abort();
}

void allocate_raster(decoder_state& st) {
  st.raster.reset(static_cast<std::uint16_t*>(std::calloc(st.sample_count(), 2)));
}

// Each iteration times opening, identifying and allocating as well as loading; only making the
// input file stays outside the loop.
void load(benchmark::State& state, int shape, order o) {
  const std::string path = input_path(shape, o);
  decoder_state st;
  for (auto _ : state) {
    open_input(st, path);
    allocate_raster(st);
    st.loader(st);
    benchmark::DoNotOptimize(st.raster.get()[st.sample_count() / 2]);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * st.file_size);
}

// Loads the raster once, untimed, then runs the writer on that same state in each iteration, so a
// writer that altered the raster would change the next iteration's input.
void write(benchmark::State& state, writer_fn writer, float brightness) {
  decoder_state st;
  st.brightness = brightness;
  open_input(st, input_path(6, order::little));
  allocate_raster(st);
  st.loader(st);
  stream_ptr out(std::fopen("/dev/null", "wb"));
  for (auto _ : state) writer(st, out.get());
  // Counts samples rather than output bytes, so that writers of different sample sizes can be
  // compared.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(st.sample_count()));
}

// The number indexes camera_shapes, so reordering that table changes which camera a name measures.
BENCHMARK_CAPTURE(load, s2pro_le, 0, order::little)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, s2pro_be, 0, order::big)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, s3pro_le, 1, order::little)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, s3pro_be, 1, order::big)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, f700_le, 6, order::little)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, f700_be, 6, order::big)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, pgm8, write_pgm8, 1.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, pgm16, write_pgm16, 1.0f)->Unit(benchmark::kMillisecond);
// The case name is pasted into an identifier and can't hold a dot, hence b1_5 for brightness 1.5.
BENCHMARK_CAPTURE(write, pgm16_b1_5, write_pgm16, 1.5f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, psd, write_psd, 1.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write, psd_b1_5, write_psd, 1.5f)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
