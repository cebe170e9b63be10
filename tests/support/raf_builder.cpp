#include "raf_builder.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "raw/cameras.hpp"
#include "raw/scan.hpp"

namespace tesmor::fixtures {

// Sets only tag and text; bytes() derives the count from the text and fills in its offset.
entry text_entry(std::uint16_t tag, std::string text) {
  entry e;
  e.tag = tag;
  e.text = std::move(text);
  return e;
}

raf_file raf_file::with_camera(std::string make, std::string model) {
  raf_file f;
  f.header_model = model;
  f.directories = {
      {text_entry(make_tag, std::move(make)), text_entry(model_tag, std::move(model))}};
  return f;
}

namespace {

// The RAF header: the magic with the format's version and a camera number, then the model.
constexpr std::string_view raf_magic = "FUJIFILMCCD-RAW 0201FF383501";
constexpr std::size_t header_model_at = 28;
constexpr std::size_t header_model_size = 32;  // NUL-padded
constexpr std::size_t layout_version_at = 60;  // of the header's fields from here on
// The big-endian positions and lengths behind it.
constexpr std::size_t preview_position_at = 84;
constexpr std::size_t preview_length_at = 88;
constexpr std::size_t data_offset_at = 100;
constexpr std::size_t data_length_at = 104;

// A JPEG segment: its marker, its big-endian length (which counts itself) and its bytes.
void jpeg_segment(byte_layout& out, std::uint32_t marker, std::string_view bytes) {
  out.u8(0xFF).u8(marker);
  out.be16_at(out.data.size(), static_cast<std::uint32_t>(bytes.size() + 2));
  out.text(bytes);
}

// A baseline JPEG image behind the Exif segment: one 8 x 8 block of grey 128, a DC
// difference of 0 and an end of block, each coded by a one-bit code of its own table.
void grey_jpeg_image(byte_layout& out) {
  using namespace std::string_view_literals;
  const std::string quantisation = '\0' + std::string(64, '\1');  // table 0, all ones
  jpeg_segment(out, 0xDB, quantisation);
  jpeg_segment(out, 0xC0, "\x08\0\x08\0\x08\x01\x01\x11\0"sv);  // 8 bits, 8 x 8, one component
  const std::string one_code = std::string("\x01") + std::string(15, '\0') + '\0';
  jpeg_segment(out, 0xC4, '\x00' + one_code);       // DC table 0: category 0
  jpeg_segment(out, 0xC4, '\x10' + one_code);       // AC table 0: end of block
  jpeg_segment(out, 0xDA, "\x01\x01\0\0\x3F\0"sv);  // the component, tables 0, all of the block
  out.u8(0x3F);                                     // the two codes, then 1-bits to the byte
  out.u8(0xFF).u8(0xD9);                            // end of image
}

}  // namespace

std::vector<std::uint8_t> raf_file::bytes() const {
  byte_layout out(byte_order);
  out.text(raf_magic);
  out.text_at(header_model_at, std::string_view(header_model).substr(0, header_model_size - 1));
  out.text_at(layout_version_at, "0100");
  out.pad_to(preview_position);
  // JPEG start of image and an APP1 marker with its length and Exif name: 12 bytes before
  // TIFF.
  out.u8(0xFF).u8(0xD8).u8(0xFF).u8(0xE1);
  const std::size_t app1_length = out.data.size();
  out.u16(0);
  out.text(std::string_view("Exif\0\0", 6));
  const std::size_t base = out.data.size();
  out.text(byte_order == order::little ? "II" : "MM");
  out.u16(42);
  out.u32(directories.empty() ? 0 : 8);

  // Directories one after the other, then the texts they point at, each at an even offset.
  std::vector<std::pair<std::size_t, const std::string*>> pending_texts;
  for (std::size_t d = 0; d < directories.size(); ++d) {
    const auto& dir = directories[d];
    out.u16(static_cast<std::uint32_t>(dir.size()));
    for (const entry& e : dir) {
      out.u16(e.tag);
      out.u16(e.type);
      out.u32(e.text ? static_cast<std::uint32_t>(e.text->size() + 1) : e.count);
      if (e.text) pending_texts.emplace_back(out.data.size(), &*e.text);
      out.u32(e.value);
    }
    const std::size_t next_field = out.data.size();
    out.u32(0);
    if (d + 1 < directories.size()) {
      out.u32_at(next_field, static_cast<std::uint32_t>(out.data.size() - base));
    }
  }
  for (const auto& [field, text] : pending_texts) {
    out.pad_to((out.data.size() - base + 1) / 2 * 2 + base);
    out.u32_at(field, static_cast<std::uint32_t>(out.data.size() - base));
    out.text(*text);
    out.u8(0);
  }
  // The segment's length counts itself, the Exif name and the TIFF data; a chain too long
  // for one segment gets the most that its length can say.
  out.be16_at(app1_length, static_cast<std::uint32_t>(
                               std::min<std::size_t>(out.data.size() - app1_length, 0xFFFF)));
  grey_jpeg_image(out);
  const std::size_t preview_end = out.data.size();

  const std::size_t offset = data_offset ? *data_offset : (out.data.size() + 15) / 16 * 16;
  out.resize(offset);
  for (std::uint16_t s : samples) out.u16(s);
  out.be32_at(preview_position_at, preview_position);
  out.be32_at(preview_length_at, static_cast<std::uint32_t>(preview_end - preview_position));
  out.be32_at(data_offset_at, static_cast<std::uint32_t>(offset));
  out.be32_at(data_length_at, static_cast<std::uint32_t>(2 * samples.size()));
  return std::move(out.data);
}

// With two entries in the first directory, its field lies at 8 + 2 + 24 = 34 from the TIFF base. d
// must be the index of an existing directory, as nothing else ends the loop.
std::size_t next_directory_field(const raf_file& f, std::size_t d) {
  std::size_t pos = tiff_base(f) + 8;  // the first directory follows the TIFF header
  for (std::size_t i = 0;; ++i) {
    pos += 2 + 12 * f.directories[i].size();
    if (i == d) return pos;
    pos += 4;
  }
}

std::vector<std::uint16_t> raw_samples(layout kind, int width, int height,
                                       const std::function<std::uint16_t(int, int)>& green,
                                       const std::function<std::uint16_t(std::size_t)>& other) {
  const sample_layout l =
      layout_of(kind, static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  std::vector<std::uint16_t> s(l.sample_count());
  // Fills the whole buffer first, so positions that index never yields keep the value of other.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = other(i);
  for (std::size_t row = 0; row < l.height; ++row) {
    for (std::size_t col = 0; col < l.width; ++col) {
      s[l.index(row, col)] = green(static_cast<int>(row), static_cast<int>(col));
    }
  }
  return s;
}

namespace {

camera_shape shape_of(const camera& row) {
  return {row.model, row.width, row.set_height / 2, layout_read_by(row.loader)};
}

}  // namespace

std::vector<camera_shape> camera_shapes() {
  std::vector<camera_shape> shapes;
  for (const camera& row : cameras) shapes.push_back(shape_of(row));
  return shapes;
}

camera_shape shape_named(const char* model) { return shape_of(camera_named(model)); }

std::uint16_t full_range(int row, int col) {
  return static_cast<std::uint16_t>(
      (static_cast<unsigned>(row) * 40503u + static_cast<unsigned>(col) * 2654435761u) >> 7);
}

std::string camera_file_name(const camera_shape& shape, order byte_order) {
  std::string name = shape.model;
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  return name + (byte_order == order::little ? "-ii.raf" : "-mm.raf");
}

raf_file camera_file(const camera_shape& shape, order byte_order,
                     const std::function<std::uint16_t(int, int)>& green, int s3pro_height) {
  raf_file f = raf_file::with_camera("FUJIFILM", shape.model);
  f.byte_order = byte_order;
  // s3pro_height counts only for the s3pro layout; other shapes bring their own height.
  const int height = shape.kind == layout::s3pro ? s3pro_height : shape.height;
  // Marks the remaining samples by position: index 5 gives 0xE005, and the pattern repeats every
  // 4096 samples.
  f.samples = raw_samples(shape.kind, shape.width, height, green, [](std::size_t i) {
    return static_cast<std::uint16_t>(0xE000 | (i & 0xFFF));
  });
  return f;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tesmor::fixtures
