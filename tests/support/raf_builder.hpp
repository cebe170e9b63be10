// Builds RAF files for tests, the fuzz corpus, the benchmark and the demonstration file:
// the 32-byte header with the magic, the big-endian positions of the preview and of the
// samples, a JPEG-like preview whose TIFF header lies 12 bytes in, a chain of directories
// with Make, Model and any other entries, and raw samples in either byte order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tesmor::fixtures {

enum class order { little, big };

// One directory entry. With text set, the text and a NUL are stored behind the chain and
// the entry points at them (count = text size + 1); otherwise value is written as given.
struct entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 2;
  std::uint32_t count = 0;
  std::uint32_t value = 0;
  std::optional<std::string> text;
};

entry text_entry(std::uint16_t tag, std::string text);

struct raf_file {
  order byte_order = order::little;  // of the TIFF data and of the samples
  std::uint32_t preview_position = 160;
  // The directories of the chain, each linked to the next; the last one ends it.
  std::vector<std::vector<entry>> directories;
  std::vector<std::uint16_t> samples;  // written at the sample position in byte_order
  // Where the samples go; by default the first 16-byte boundary behind the preview.
  std::optional<std::uint32_t> data_offset;

  // A file whose single directory holds make and model.
  static raf_file with_camera(std::string make, std::string model);

  std::vector<std::uint8_t> bytes() const;
};

// Where the TIFF header of f's preview lies: all its positions count from there.
inline std::size_t tiff_base(const raf_file& f) { return f.preview_position + 12; }
// Where the next-directory field of directory d of the chain lies in the bytes of f.
std::size_t next_directory_field(const raf_file& f, std::size_t d);

// The sample layouts of the supported cameras.
enum class layout { s2pro, s3pro, interleaved };

// Raw samples whose green raster is green(row, col) for a width x height raster; every
// sample that never reaches the raster is other(index in the sample data).
std::vector<std::uint16_t> raw_samples(layout kind, int width, int height,
                                       const std::function<std::uint16_t(int, int)>& green,
                                       const std::function<std::uint16_t(std::size_t)>& other);

// The model text, raster size and layout of a camera of the supported table; for the
// S3Pro the height (0 here) is the caller's choice.
struct camera_shape {
  const char* model;
  int width;
  int height;
  layout kind;
};
// Every camera of the table, in its order, and the one of a model in it.
std::vector<camera_shape> camera_shapes();
camera_shape shape_named(const char* model);

// A complete file for a camera shape (S3Pro with s3pro_height rows) with the given greens.
raf_file camera_file(const camera_shape& shape, order byte_order,
                     const std::function<std::uint16_t(int, int)>& green, int s3pro_height = 8);

// Bytes laid out by hand, for files that the raf_file shape cannot express (directory chains
// that loop or point outside the file, texts at chosen places, damaged headers). Integers go
// in the layout's byte order, except be32_at, and the buffer grows with zero bytes as needed.
class byte_layout {
 public:
  explicit byte_layout(order o, std::vector<std::uint8_t> start = {})
      : data(std::move(start)), order_(o) {}
  std::vector<std::uint8_t> data;

  byte_layout& u16_at(std::size_t pos, std::uint32_t v);
  byte_layout& u32_at(std::size_t pos, std::uint32_t v);
  byte_layout& be32_at(std::size_t pos, std::uint32_t v);
  // The bytes of text as given; no terminator is added.
  byte_layout& text_at(std::size_t pos, const std::string& text);
  byte_layout& resize(std::size_t size);

 private:
  order order_;
};

// The big-endian number of two or four bytes at pos of a byte string or vector.
template <class Bytes>
std::uint32_t be16_in(const Bytes& b, std::size_t pos) {
  return std::uint32_t{static_cast<std::uint8_t>(b.at(pos))} << 8 |
         static_cast<std::uint8_t>(b.at(pos + 1));
}
template <class Bytes>
std::uint32_t be32_in(const Bytes& b, std::size_t pos) {
  return be16_in(b, pos) << 16 | be16_in(b, pos + 2);
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

}  // namespace tesmor::fixtures
