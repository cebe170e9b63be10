// Builds RAF files for tests, the fuzz corpus, the benchmark and the demonstration file:
// the header with the magic, the camera's model and the big-endian positions and lengths of
// the preview and of the samples; a JPEG preview whose Exif segment holds a TIFF header (12
// bytes into the preview) and a chain of directories with Make, Model and any other
// entries, followed by an 8 x 8 grey image; and raw samples in either byte order, laid out as each
// camera's loader reads them (sample_layouts.hpp). A file is well-formed for metadata readers
// unless its fields say otherwise: a preview position, directory entries or a sample position of
// the test's own, or an empty header model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "sample_layouts.hpp"

namespace tesmor::fixtures {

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
  // The model text of the RAF header, at most 31 bytes of it; with_camera sets it.
  std::string header_model;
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

// Raw samples whose green raster is green(row, col) for a width x height raster; every
// sample that never reaches the raster is other(index in the sample data).
std::vector<std::uint16_t> raw_samples(layout kind, int width, int height,
                                       const std::function<std::uint16_t(int, int)>& green,
                                       const std::function<std::uint16_t(std::size_t)>& other);

// The model text, raster size and layout of a camera of the table; for the S3Pro, whose
// height follows from the file, the height (0 here) is the caller's choice.
struct camera_shape {
  const char* model;
  int width;
  int height;
  layout kind;
};
// Every camera of the table, in its order, and the one of a model in it.
std::vector<camera_shape> camera_shapes();
camera_shape shape_named(const char* model);

// Greens whose neighbours differ in both directions and whose values cover the whole 16-bit
// range, so that a swapped, mirrored or shifted raster shows.
std::uint16_t full_range(int row, int col);
// The name of a camera's file in the case folders: its model with '_' for ' ', and -ii.raf or
// -mm.raf for its byte order.
std::string camera_file_name(const camera_shape& shape, order byte_order);

// A complete file for a camera shape (S3Pro with s3pro_height rows) with the given greens.
raf_file camera_file(const camera_shape& shape, order byte_order,
                     const std::function<std::uint16_t(int, int)>& green, int s3pro_height = 8);

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

}  // namespace tesmor::fixtures
