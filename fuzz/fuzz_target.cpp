// One fuzz target for the whole road of a file: the input bytes are a raw file, which is
// identified, loaded and written by the writer that the last byte picks. The same byte
// picks an awkward brightness now and then, so that the writers' clipping of infinite and
// undefined products is exercised too, and whether the image keeps all its rows: a full
// raster of the larger cameras costs tens of milliseconds under the sanitizers, so most
// runs load and write only the first few rows, which go through the same code.
//
// Output goes to a stream that only counts bytes; its length is checked against the
// format's header and the raster size, since a writer that writes too little or too much
// is a fault even when nothing crashes.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "front/decoder_state.hpp"
#include "raw/identify.hpp"
#include "write/writers.hpp"

namespace {

// The largest supported raster (2944 x 1084) is 3.2 million samples; an S3Pro height taken
// from a hostile data position can ask for far more, which is a legitimate allocation and
// not a fault. Such rasters are skipped to keep each run within memory and time.
constexpr std::size_t max_fuzz_samples = std::size_t{1} << 22;
// Rows kept when the last byte does not ask for the whole image.
constexpr std::int32_t short_image_rows = 16;

struct counting_sink {
  std::uint64_t bytes = 0;
};

ssize_t count_bytes(void* cookie, const char*, std::size_t size) {
  static_cast<counting_sink*>(cookie)->bytes += size;
  return static_cast<ssize_t>(size);
}

// The input as a real file (a memory file descriptor), so that seeks past the end and
// reads at the end behave as they do on disk.
int input_descriptor() {
  static const int fd = memfd_create("tesmor-fuzz-input", 0);
  if (fd < 0) std::abort();
  return fd;
}

std::FILE* open_input(const std::uint8_t* data, std::size_t size) {
  const int fd = input_descriptor();
  if (ftruncate(fd, 0) != 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) std::abort();  // the copy below shares this position
  const int copy = dup(fd);
  if (copy < 0) std::abort();
  std::FILE* f = fdopen(copy, "rb");
  if (f == nullptr) std::abort();
  return f;
}

std::uint64_t digits(std::int32_t v) { return std::to_string(v).size(); }

std::uint64_t expected_size(const tesmor::decoder_state& st, tesmor::writer_fn writer) {
  const std::uint64_t count = st.sample_count();
  const std::uint64_t dims = digits(st.width) + digits(st.height);
  if (writer == tesmor::write_pgm8) return 3 + dims + 2 + 4 + count;  // "P5\n" w " " h "\n255\n"
  if (writer == tesmor::write_pgm16) return 3 + dims + 2 + 6 + 2 * count;  // ... "65535\n"
  return 40 + 2 * count;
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

void run_one(const std::uint8_t* data, std::size_t size) {
  tesmor::decoder_state st;
  st.input_name = "fuzz.raf";
  st.input_file.reset(open_input(data, size));
  st.file_size = static_cast<std::int64_t>(size);
  const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
  constexpr tesmor::writer_fn writers[] = {tesmor::write_pgm8, tesmor::write_pgm16,
                                           tesmor::write_psd};
  st.writer = writers[pick % 3];
  st.brightness = brightness_for(pick);

  if (tesmor::identify_file(st) != 0) return;
  if (st.width < 0 || st.height < 0) std::abort();  // identification let a bad size through
  if (st.sample_count() > max_fuzz_samples) return;
  if ((pick >> 5) != 7) st.height = std::min(st.height, short_image_rows);

  st.raster.reset(static_cast<std::uint16_t*>(
      std::calloc(std::max<std::size_t>(st.sample_count(), 1), sizeof(std::uint16_t))));
  tesmor::out_of_memory(st, st.raster.get(), "main()");
  st.loader(st);
  st.input_file.reset();

  counting_sink sink;
  std::FILE* out = fopencookie(&sink, "wb", {nullptr, count_bytes, nullptr, nullptr});
  if (out == nullptr) std::abort();
  // Closed here, not by stream_ptr, which leaves streams without a descriptor open.
  struct closer {
    std::FILE* f;
    ~closer() {
      if (f != nullptr) std::fclose(f);
    }
  } out_owner{out};
  st.writer(st, out);
  std::fclose(out);
  out_owner.f = nullptr;
  if (sink.bytes != expected_size(st, st.writer)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    run_one(data, size);
  } catch (const tesmor::out_of_memory_error&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
