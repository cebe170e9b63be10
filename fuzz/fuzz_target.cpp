// One fuzz target for the whole road of a file, through the same per-file conversion as the
// command line: the input bytes are a raw file, which is identified, loaded and written by
// the writer that the last byte picks. The same byte picks an awkward brightness now and then,
// so that the writers' clipping of infinite and undefined products is exercised too, and
// whether the progress messages are printed.
//
// The image goes to a stream that only counts bytes; its length is checked against the
// format's header and the raster size, since a writer that writes too little or too much is a
// fault even when nothing crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "front/base/decoder_state.hpp"
#include "front/convert.hpp"
#include "front/options.hpp"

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

// The writer that the last input byte picks; choose() gives them the options -2, -4, -3,
// -T and -4 -T.
enum class kind { pgm8, pgm16, psd, tiff8, tiff16 };
constexpr int kinds = 5;

std::uint64_t digits(std::int32_t v) { return std::to_string(v).size(); }

std::uint64_t expected_size(const tesmor::decoder_state& st, kind k) {
  const std::uint64_t count = st.sample_count();
  const std::uint64_t dims = digits(st.width) + digits(st.height);
  switch (k) {
    case kind::pgm8: return 3 + dims + 2 + 4 + count;       // "P5\n" w " " h "\n255\n"
    case kind::pgm16: return 3 + dims + 2 + 6 + 2 * count;  // ... "65535\n"
    case kind::psd: return 40 + 2 * count;
    case kind::tiff8: return 512 + count;
    case kind::tiff16: return 512 + 2 * count;
  }
  return 0;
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

// The options that the command line would have set: the writer letter and -v.
void choose(tesmor::decoder_state& st, tesmor::run_settings& run, std::uint8_t pick, kind k) {
  const char* letters[] = {"-2", "-4", "-3", "-2", "-4"};
  const char* argv[5] = {"tesmor", letters[static_cast<int>(k)]};
  int argc = 2;
  if (k == kind::tiff8 || k == kind::tiff16) argv[argc++] = "-T";
  if ((pick >> 5) == 7) argv[argc++] = "-v";
  argv[argc++] = "fuzz.raf";
  int first_file = 0;
  tesmor::read_options(argc, argv, st, run, first_file);
  st.brightness = brightness_for(pick);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  write_input(data, size);
  const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
  const auto k = static_cast<kind>(pick % kinds);

  tesmor::decoder_state st;
  tesmor::run_settings run;
  choose(st, run, pick, k);
  counting_sink sink;
  std::FILE* out = fopencookie(&sink, "wb", {nullptr, count_bytes, nullptr, nullptr});
  if (out == nullptr) std::abort();
  run.output_stream = out;
  run.output_stream_name = "the fuzz sink";

  tesmor::convert_file(st, run, input_path().c_str());
  std::fclose(out);
  // Nothing written means the file was refused; anything written must be the whole image.
  if (sink.bytes != 0 && sink.bytes != expected_size(st, k)) std::abort();
  return 0;
}
