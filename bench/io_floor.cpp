// The I/O floor that the benchmark holds tesmor against: the least work any converter must
// do with the same files. It reads the whole input through one reused buffer and writes as
// many bytes as tesmor's output has, in aligned blocks of 256 KiB, the way tesmor writes its
// output: into a new file beside the output's name, written out to the disk when that name is
// taken, and then renamed over the name.
//
// With MEMORY it is the floor of a converter that holds its image in memory, as tesmor must:
// it keeps that many bytes from file to file, taken as tesmor takes its raster (on huge pages
// where the system offers them), copies half of every read into it, as a loader keeps one
// sample in two, and copies the output out of it into the blocks it writes. When MEMORY holds
// that image twice (a converter that builds its whole file beside the raster), the image is
// first copied into the second half, and the output is taken from the copy.
// What is left between tesmor and this floor is tesmor's own work on the samples.
//
//   tesmor_io_floor INPUT OUTPUT BYTES [MEMORY]
//                                        convert-like: read all of INPUT, write BYTES
//   tesmor_io_floor -b BYTES MEMORY INPUT OUTPUT [INPUT OUTPUT]...
//                                        a batch in one process: the same for each pair of
//                                        names, the memory taken once for the whole run
//                                        (0: none)
//   tesmor_io_floor -j JOBS MEMORY INPUT OUTPUT BYTES [INPUT OUTPUT BYTES]...
//                                        a batch with JOBS workers, as tesmor -j JOBS: each
//                                        takes the next file in turn, with its own buffer and
//                                        MEMORY of its own, taken once; each output has its
//                                        own size
//   tesmor_io_floor -i FILE...           identify-like: open each file, read its first
//                                        block, print a line on standard error
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "front/base/kept_buffer.hpp"

namespace {

constexpr std::size_t buffer_size = 1 << 18;
constexpr std::size_t header_block = 4096;

// A worker's reused read and write buffer.
struct alignas(4096) io_buffer {
  unsigned char bytes[buffer_size];
};
io_buffer main_buffer;

int fail(const char* what) {
  std::perror(what);
  return 1;
}

// The image a converter holds, or none; taken once and kept.
struct image_memory {
  tesmor::kept_buffer memory;
  unsigned char* data = nullptr;
  std::size_t size = 0;
};

bool take(image_memory& image, std::size_t size) {
  if (size == 0) return true;
  image.data = static_cast<unsigned char*>(image.memory.take(size));
  image.size = size;
  return image.data != nullptr;
}

int copy_through(const char* input, const char* output, unsigned long long bytes,
                 const image_memory& image, unsigned char* buffer = main_buffer.bytes) {
  const int in = open(input, O_RDONLY);
  if (in < 0) return fail(input);
  std::size_t held = 0;
  for (ssize_t got; (got = read(in, buffer, buffer_size)) > 0;) {
    const std::size_t n = std::min(static_cast<std::size_t>(got) / 2, image.size - held);
    if (n > 0) std::memcpy(image.data + held, buffer, n);
    held += n;
  }
  close(in);
  const unsigned char* source = image.data;
  if (held > 0 && image.size >= 2 * held) {
    std::memcpy(image.data + held, image.data, held);
    source = image.data + held;
  }
  // A new file under a name of its own, as tesmor writes its temporary output; one that a
  // killed run left behind is removed first.
  const std::string temporary = std::string(output) + ".floor-part";
  int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0)
    out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return fail(output);
  std::size_t taken = 0;
  while (bytes > 0) {
    const std::size_t n = bytes < buffer_size ? static_cast<std::size_t>(bytes) : buffer_size;
    const std::size_t from_image = std::min(n, held - taken);
    if (from_image > 0) std::memcpy(buffer, source + taken, from_image);
    taken += from_image;
    if (write(out, buffer, n) != static_cast<ssize_t>(n)) return fail(output);
    bytes -= n;
  }
  // Over a name that something has, the data goes to the disk first, as tesmor's does, so
  // that a crash leaves the name the earlier file or this one, whole.
  struct stat info;
  if ((lstat(output, &info) == 0 || errno != ENOENT) && fdatasync(out) != 0) return fail(output);
  if (close(out) != 0) return fail(output);
  return std::rename(temporary.c_str(), output) == 0 ? 0 : fail(output);
}

int convert_like(const char* input, const char* output, unsigned long long bytes,
                 std::size_t memory) {
  image_memory image;
  if (!take(image, memory)) return fail("memory");
  return copy_through(input, output, bytes, image);
}

int batch_like(unsigned long long bytes, std::size_t memory, int count, char** names) {
  image_memory image;
  if (!take(image, memory)) return fail("memory");
  int status = 0;
  for (int i = 0; i + 1 < count; i += 2)
    status |= copy_through(names[i], names[i + 1], bytes, image);
  return status;
}

int jobs_like(int jobs, std::size_t memory, int count, char** names) {
  std::atomic<int> next{0};
  std::atomic<int> status{0};
  const auto work = [&] {
    image_memory image;
    if (!take(image, memory)) {
      status |= fail("memory");
      return;
    }
    const auto buffer = std::make_unique<io_buffer>();
    for (int i; (i = 3 * next++) + 2 < count;) {
      status |= copy_through(names[i], names[i + 1], std::strtoull(names[i + 2], nullptr, 10),
                             image, buffer->bytes);
    }
  };
  std::vector<std::thread> workers;
  for (int j = 1; j < jobs; ++j) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  return status;
}

int identify_like(int count, char** names) {
  for (int i = 0; i < count; ++i) {
    const int in = open(names[i], O_RDONLY);
    if (in < 0) return fail(names[i]);
    const ssize_t got = read(in, main_buffer.bytes, header_block);
    close(in);
    std::fprintf(stderr, "%s is a FUJIFILM file of %zd bytes.\n", names[i], got);
  }
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: tesmor_io_floor INPUT OUTPUT BYTES [MEMORY]\n"
               "       tesmor_io_floor -b BYTES MEMORY INPUT OUTPUT [INPUT OUTPUT]...\n"
               "       tesmor_io_floor -j JOBS MEMORY INPUT OUTPUT BYTES [INPUT OUTPUT BYTES]...\n"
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
  if (argc >= 2 && std::strcmp(argv[1], "-j") == 0) {
    const int jobs = argc >= 4 ? std::atoi(argv[2]) : 0;
    if (argc < 7 || (argc - 4) % 3 != 0 || jobs < 1) return usage();
    return jobs_like(jobs, std::strtoull(argv[3], nullptr, 10), argc - 4, argv + 4);
  }
  if (argc != 4 && argc != 5) return usage();
  const std::size_t memory = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 0;
  return convert_like(argv[1], argv[2], std::strtoull(argv[3], nullptr, 10), memory);
}
