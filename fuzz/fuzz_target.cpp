// One fuzz target for the whole road of a file, through the same per-file conversion as the
// command line: the input bytes are a raw file, which is identified, loaded and written by
// the writer that the last byte picks. The same byte picks an awkward brightness now and then,
// so that the writers' clipping of infinite and undefined products is exercised too, and
// whether the progress messages are printed.
//
// The image goes to a stream that only counts bytes; its length is checked against the
// length that the writer's row of writer_options gives, since a writer that writes too little or
// too much is a fault even when nothing crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>

#include "front/base/decoder_state.hpp"
#include "front/convert.hpp"
#include "front/options.hpp"
#include "write/writers.hpp"

namespace {

struct counting_sink {
  std::uint64_t bytes = 0;
};

ssize_t count_bytes(void* cookie, const char*, std::size_t size) {
  static_cast<counting_sink*>(cookie)->bytes += size;
  return static_cast<ssize_t>(size);
}

// The input as a real file, opened by name as the command line opens it; in memory where the
// system offers a memory file system, and removed when the process ends.
struct input_file {
  std::string path;
  input_file() {
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path dir =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    path = (dir / ("tesmor-fuzz-" + std::to_string(getpid()) + ".raf")).string();
  }
  ~input_file() { std::remove(path.c_str()); }
};

const std::string& input_path() {
  static const input_file file;
  return file.path;
}

void write_input(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(input_path().c_str(), "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

float brightness_for(std::uint8_t pick) {
  switch ((pick >> 2) & 7) {
    case 1: return 0.0f;
    case 2: return std::numeric_limits<float>::infinity();
    case 3: return std::numeric_limits<float>::quiet_NaN();
    case 4: return 0.5f;
    case 5: return 3.0e38f;
    default: return 1.0f;
  }
}

// The options that the command line would have set: the writer's letter, -T for a TIFF row,
// and -v. They must choose the row.
void choose(tesmor::decoder_state& st, tesmor::run_settings& run, std::uint8_t pick,
            const tesmor::writer_option& writer) {
  const char letter[] = {'-', writer.letter, '\0'};
  const char* argv[5] = {"tesmor", letter};
  int argc = 2;
  if (writer.tiff) argv[argc++] = "-T";
  if ((pick >> 5) == 7) argv[argc++] = "-v";
  argv[argc++] = "fuzz.raf";
  int first_file = 0;
  tesmor::read_options(argc, argv, st, run, first_file);
  if (run.output != &writer) std::abort();
  st.brightness = brightness_for(pick);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  write_input(data, size);
  const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
  const tesmor::writer_option& writer =
      tesmor::writer_options[pick % std::size(tesmor::writer_options)];

  tesmor::decoder_state st;
  tesmor::run_settings run;
  choose(st, run, pick, writer);
  counting_sink sink;
  std::FILE* out = fopencookie(&sink, "wb", {nullptr, count_bytes, nullptr, nullptr});
  if (out == nullptr) std::abort();
  run.output_stream = out;
  run.output_stream_name = "the fuzz sink";

  tesmor::convert_file(st, run, input_path().c_str());
  std::fclose(out);
  // Nothing written means the file was refused; anything written must be the whole image.
  if (sink.bytes != 0 && sink.bytes != tesmor::file_bytes(writer, st.width, st.height))
    std::abort();
  return 0;
}
