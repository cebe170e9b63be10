#include "raf_builder.hpp"

#include <fstream>
#include <stdexcept>

#include "load/layouts.hpp"
#include "raw/cameras.hpp"
#include "raw/scan.hpp"

namespace tesmor::fixtures {

namespace {

class byte_sink {
 public:
  explicit byte_sink(order o) : order_(o) {}
  std::vector<std::uint8_t> data;

  void u8(std::uint32_t v) { data.push_back(static_cast<std::uint8_t>(v)); }
  void u16(std::uint32_t v) {
    if (order_ == order::little) {
      u8(v);
      u8(v >> 8);
    } else {
      u8(v >> 8);
      u8(v);
    }
  }
  void u32(std::uint32_t v) {
    if (order_ == order::little) {
      u16(v & 0xFFFF);
      u16(v >> 16);
    } else {
      u16(v >> 16);
      u16(v & 0xFFFF);
    }
  }
  void text(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); }
  void pad_to(std::size_t n) {
    if (data.size() < n) data.resize(n, 0);
  }
  void be32_at(std::size_t pos, std::uint32_t v) {
    pad_to(pos + 4);
    for (int i = 0; i < 4; ++i)
      data[pos + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  }
  void u32_at(std::size_t pos, std::uint32_t v) {
    byte_sink tmp(order_);
    tmp.u32(v);
    for (std::size_t i = 0; i < 4; ++i) data[pos + i] = tmp.data[i];
  }

 private:
  order order_;
};

}  // namespace

entry text_entry(std::uint16_t tag, std::string text) {
  entry e;
  e.tag = tag;
  e.text = std::move(text);
  return e;
}

raf_file raf_file::with_camera(std::string make, std::string model) {
  raf_file f;
  f.directories = {
      {text_entry(make_tag, std::move(make)), text_entry(model_tag, std::move(model))}};
  return f;
}

std::vector<std::uint8_t> raf_file::bytes() const {
  byte_sink out(byte_order);
  out.text("FUJIFILMCCD-RAW 0201FF383501");
  out.pad_to(preview_position);
  // JPEG start of image and an APP1 marker with its Exif name: 12 bytes before TIFF.
  for (std::uint32_t b : {0xFFu, 0xD8u, 0xFFu, 0xE1u, 0x00u, 0x00u}) out.u8(b);
  out.text(std::string("Exif\0\0", 6));
  const std::size_t base = out.data.size();
  out.text(byte_order == order::little ? "II" : "MM");
  out.u16(42);
  out.u32(directories.empty() ? 0 : 8);

  // Directories one after the other, then the texts they point at.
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
    out.u32_at(field, static_cast<std::uint32_t>(out.data.size() - base));
    out.text(*text);
    out.u8(0);
  }

  const std::size_t offset = data_offset ? *data_offset : (out.data.size() + 15) / 16 * 16;
  out.pad_to(offset);
  out.data.resize(offset);
  for (std::uint16_t s : samples) out.u16(s);
  out.be32_at(84, preview_position);
  out.be32_at(100, static_cast<std::uint32_t>(offset));
  return std::move(out.data);
}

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
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::vector<std::uint16_t> s;
  const auto fill_other = [&](std::size_t n) {
    for (std::size_t i = s.size(), end = s.size() + n; i < end; ++i) s.push_back(other(i));
  };
  switch (kind) {
    case layout::s2pro: {
      constexpr std::size_t gap = s2pro_gap_bytes / 2, raw_row = s2pro_raw_row_samples;
      fill_other(gap);
      for (std::size_t r = 0; r < w; ++r) {
        const std::size_t start = s.size();
        fill_other(raw_row);
        for (std::size_t i = 0; i < h; ++i) {
          s[start + 2 * i + 1] = green(static_cast<int>(i), static_cast<int>(w - 1 - r));
        }
      }
      break;
    }
    case layout::s3pro:
      for (std::size_t r = 0; r < h; ++r) {
        const std::size_t start = s.size();
        fill_other(2 * w);
        for (std::size_t c = 0; c < w; ++c) {
          s[start + 2 * c + 1] = green(static_cast<int>(r), static_cast<int>(c));
        }
      }
      break;
    case layout::interleaved:
      for (std::size_t r = 0; r < h; ++r) {
        fill_other(w);
        for (std::size_t c = 0; c < w; ++c)
          s.push_back(green(static_cast<int>(r), static_cast<int>(c)));
      }
      break;
  }
  return s;
}

namespace {

camera_shape shape_of(const camera& row) {
  const layout kind = row.loader == load_s2pro   ? layout::s2pro
                      : row.loader == load_s3pro ? layout::s3pro
                                                 : layout::interleaved;
  return {row.model, row.width, row.set_height / 2, kind};
}

}  // namespace

std::vector<camera_shape> camera_shapes() {
  std::vector<camera_shape> shapes;
  for (const camera& row : cameras) shapes.push_back(shape_of(row));
  return shapes;
}

camera_shape shape_named(const char* model) { return shape_of(camera_named(model)); }

raf_file camera_file(const camera_shape& shape, order byte_order,
                     const std::function<std::uint16_t(int, int)>& green, int s3pro_height) {
  raf_file f = raf_file::with_camera("FUJIFILM", shape.model);
  f.byte_order = byte_order;
  const int height = shape.kind == layout::s3pro ? s3pro_height : shape.height;
  f.samples = raw_samples(shape.kind, shape.width, height, green, [](std::size_t i) {
    return static_cast<std::uint16_t>(0xE000 | (i & 0xFFF));
  });
  return f;
}

byte_layout& byte_layout::u16_at(std::size_t pos, std::uint32_t v) {
  byte_sink tmp(order_);
  tmp.u16(v);
  return text_at(pos, std::string(tmp.data.begin(), tmp.data.end()));
}

byte_layout& byte_layout::u32_at(std::size_t pos, std::uint32_t v) {
  byte_sink tmp(order_);
  tmp.u32(v);
  return text_at(pos, std::string(tmp.data.begin(), tmp.data.end()));
}

byte_layout& byte_layout::be32_at(std::size_t pos, std::uint32_t v) {
  byte_sink tmp(order::big);
  tmp.u32(v);
  return text_at(pos, std::string(tmp.data.begin(), tmp.data.end()));
}

byte_layout& byte_layout::text_at(std::size_t pos, const std::string& text) {
  if (data.size() < pos + text.size()) data.resize(pos + text.size(), 0);
  for (std::size_t i = 0; i < text.size(); ++i) data[pos + i] = static_cast<std::uint8_t>(text[i]);
  return *this;
}

byte_layout& byte_layout::resize(std::size_t size) {
  data.resize(size, 0);
  return *this;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tesmor::fixtures
