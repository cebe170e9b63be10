// Whole conversions timed inside one process, through the same per-file conversion as the
// command line: each layout and each writer on a full-size file held in the page cache, the
// image going to /dev/null so that only the conversion is timed.
//
//   tesmor_bench_conversions [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "front/convert.hpp"
#include "front/options.hpp"
#include "raf_builder.hpp"
#include "writer_rows.hpp"

namespace {

using namespace tesmor;
using namespace tesmor::fixtures;

std::uint16_t green(int row, int col) {
  return static_cast<std::uint16_t>(64 + (row * 3 + col * 5) % 4000 + (row ^ col) % 17);
}

// One generated file per camera and byte order, kept in the temporary folder.
std::string input_path(const char* model, order o) {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "tesmor-bench-conversions";
  std::filesystem::create_directories(dir);
  std::string name = model;
  for (char& c : name) c = c == ' ' ? '-' : c;
  std::string path = (dir / (name + (o == order::little ? "-le.raf" : "-be.raf"))).string();
  if (!std::filesystem::exists(path)) {
    write_file(path, camera_file(shape_named(model), o, green, 1440).bytes());
  }
  return path;
}

// Converts with the writer of a row of writer_options, as tesmor -c WRITER -b BRIGHTNESS
// would.
void convert(benchmark::State& state, const char* model, order o, const writer_option& row,
             const char* brightness) {
  const std::string path = input_path(model, o);
  decoder_state st;
  run_settings run;
  const std::vector<std::string> words = with_writer(row, {"-b", brightness, path});
  std::vector<const char*> argv = {"tesmor"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  int first_file = 0;
  if (read_options(static_cast<int>(argv.size()), argv.data(), st, run, first_file)) std::abort();
  std::FILE* out = std::fopen("/dev/null", "wb");
  run.output_stream = out;
  run_memory memory;  // kept from conversion to conversion, as the command line keeps it
  run.memory = &memory;
  for ([[maybe_unused]] auto _ : state) {
    if (convert_file(st, run, path.c_str()) != 0) std::abort();
  }
  std::fclose(out);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(st.sample_count()));
}

// The 16-bit PGM writer on every layout in both byte orders, the least work beside loading.
const writer_option& pgm16 =
    *std::find_if(std::begin(writer_options), std::end(writer_options),
                  [](const writer_option& row) { return row.writer == write_pgm16; });
#define TESMOR_LAYOUT(name, model)                                        \
  BENCHMARK_CAPTURE(convert, name##_le, model, order::little, pgm16, "1") \
      ->Unit(benchmark::kMillisecond);                                    \
  BENCHMARK_CAPTURE(convert, name##_be, model, order::big, pgm16, "1")    \
      ->Unit(benchmark::kMillisecond)
TESMOR_LAYOUT(s2pro, "FinePixS2Pro");
TESMOR_LAYOUT(s3pro, "FinePix S3Pro");
TESMOR_LAYOUT(f700, "FinePix F700");
#undef TESMOR_LAYOUT

// Every writer on one layout, the row of writer_options given by the benchmark's argument
// and named in its label.
void convert_with_row(benchmark::State& state, const char* brightness) {
  const writer_option& row = writer_options[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(writer_name(row));
  convert(state, "FinePix F700", order::little, row, brightness);
}
constexpr auto last_row = static_cast<std::int64_t>(std::size(writer_options)) - 1;
BENCHMARK_CAPTURE(convert_with_row, f700, "1")
    ->DenseRange(0, last_row)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert_with_row, f700_b1_5, "1.5")
    ->DenseRange(0, last_row)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
