// The I/O floor that the benchmark holds tesmor against: the least work any converter must
// do with the same files. It reads the whole input through one reused buffer and writes as
// many bytes as tesmor's output has, into a file opened the way tesmor opens its output.
//
//   tesmor_io_floor INPUT OUTPUT BYTES [MEMORY]
//                                        convert-like: read all of INPUT, write BYTES; with
//                                        MEMORY, first take that many bytes of fresh zeroed
//                                        memory and touch every page, as a raster would be
//   tesmor_io_floor -b BYTES MEMORY INPUT OUTPUT [INPUT OUTPUT]...
//                                        a batch in one process: the same for each pair of
//                                        names, the memory taken and touched once for the
//                                        whole run (0: none), as a converter would that
//                                        keeps its buffers from file to file
//   tesmor_io_floor -i FILE...           identify-like: open each file, read its first
//                                        block, print a line on standard error
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t buffer_size = 1 << 18;
constexpr std::size_t header_block = 4096;
alignas(4096) char buffer[buffer_size];

int fail(const char* what) {
  std::perror(what);
  return 1;
}

struct free_memory {
  void operator()(volatile char* p) const { std::free(const_cast<char*>(p)); }
};
using fresh_memory = std::unique_ptr<volatile char[], free_memory>;

// Fresh memory costs the kernel a page fault and a zeroed page for every 4 KiB touched.
// Volatile, so that the touching stores are kept; freed on every way out.
fresh_memory touch_fresh(std::size_t memory) {
  fresh_memory fresh(static_cast<volatile char*>(std::calloc(memory > 0 ? memory : 1, 1)));
  if (fresh == nullptr) return nullptr;
  for (std::size_t i = 0; i < memory; i += 4096) fresh[i] = 1;
  return fresh;
}

int copy_through(const char* input, const char* output, unsigned long long bytes) {
  const int in = open(input, O_RDONLY);
  if (in < 0) return fail(input);
  while (read(in, buffer, buffer_size) > 0) {
  }
  close(in);
  const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return fail(output);
  while (bytes > 0) {
    const std::size_t n = bytes < buffer_size ? static_cast<std::size_t>(bytes) : buffer_size;
    if (write(out, buffer, n) != static_cast<ssize_t>(n)) return fail(output);
    bytes -= n;
  }
  return close(out) == 0 ? 0 : fail(output);
}

int convert_like(const char* input, const char* output, unsigned long long bytes,
                 std::size_t memory) {
  const fresh_memory fresh = touch_fresh(memory);
  if (fresh == nullptr) return fail("calloc");
  return copy_through(input, output, bytes);
}

int batch_like(unsigned long long bytes, std::size_t memory, int count, char** names) {
  const fresh_memory fresh = touch_fresh(memory);
  if (fresh == nullptr) return fail("calloc");
  int status = 0;
  for (int i = 0; i + 1 < count; i += 2) status |= copy_through(names[i], names[i + 1], bytes);
  return status;
}

int identify_like(int count, char** names) {
  for (int i = 0; i < count; ++i) {
    const int in = open(names[i], O_RDONLY);
    if (in < 0) return fail(names[i]);
    const ssize_t got = read(in, buffer, header_block);
    close(in);
    std::fprintf(stderr, "%s is a FUJIFILM file of %zd bytes.\n", names[i], got);
  }
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: tesmor_io_floor INPUT OUTPUT BYTES [MEMORY]\n"
               "       tesmor_io_floor -b BYTES MEMORY INPUT OUTPUT [INPUT OUTPUT]...\n"
               "       tesmor_io_floor -i FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "-i") == 0) return identify_like(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "-b") == 0) {
    if (argc < 6 || (argc - 4) % 2 != 0) return usage();
    return batch_like(std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10),
                      argc - 4, argv + 4);
  }
  if (argc != 4 && argc != 5) return usage();
  const std::size_t memory = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 0;
  return convert_like(argv[1], argv[2], std::strtoull(argv[3], nullptr, 10), memory);
}
