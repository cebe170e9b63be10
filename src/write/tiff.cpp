// Greyscale baseline TIFF: one directory of fifteen entries, its values behind it, zeros up to
// a fixed image offset, then the samples of the PGM of the same depth in one strip. Every
// number is big-endian ("MM"), so the bytes are the same on every host.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "front/base/kept_buffer.hpp"
#include "write/big_endian.hpp"
#include "write/block_output.hpp"
#include "write/sample_levels.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

// The Software tag: the --version text without its newline.
constexpr char software[] = "tesmor " TESMOR_VERSION;

constexpr std::uint16_t entry_count = 15;
constexpr std::uint32_t directory_offset = 8;
// The values that do not fit an entry follow the directory and its next-directory offset.
constexpr std::uint32_t values_offset = directory_offset + 2 + 12 * entry_count + 4;
static_assert(values_offset == 194);
// Two resolutions and the longest Make, Model and Software, each padded to even length.
static_assert(values_offset + 16 + 64 + 64 + (sizeof software + 1) / 2 * 2 <= tiff_header_bytes);

enum field_type : std::uint16_t { ascii = 2, short_type = 3, long_type = 4, rational = 5 };

// A text value with its NUL: in its entry when it takes 4 bytes or less, else at offset.
struct placed_text {
  const char* bytes;
  std::uint32_t count;
  std::uint32_t offset;
};

// The bytes before the image: header, directory, the values behind it, zeros.
class tiff_header {
 public:
  tiff_header() {
    bytes_[0] = 'M';
    bytes_[1] = 'M';
    put16(2, 42);
    put32(4, directory_offset);
    put16(directory_offset, entry_count);
  }

  // Puts numerator and denominator at the next offset behind the directory; gives it.
  std::uint32_t place_rational(std::uint32_t numerator, std::uint32_t denominator) {
    const std::uint32_t at = next_value_;
    put32(at, numerator);
    put32(at + 4, denominator);
    next_value_ += 8;
    return at;
  }
  // Puts a text longer than 4 bytes with its NUL behind the directory, at an even offset.
  placed_text place_text(const char* text, std::size_t length) {
    placed_text placed{text, static_cast<std::uint32_t>(length + 1), 0};
    if (placed.count > 4) {
      placed.offset = next_value_;
      std::memcpy(bytes_ + next_value_, text, length);
      next_value_ += (placed.count + 1) / 2 * 2;  // the NUL, and a zero after an odd length
    }
    return placed;
  }

  // The entries, in the order of their tags. A SHORT stands in the first two bytes of the
  // value field.
  void short_entry(std::uint16_t tag, std::uint16_t value) {
    put16(entry(tag, short_type, 1), value);
  }
  void long_entry(std::uint16_t tag, std::uint32_t value) {
    put32(entry(tag, long_type, 1), value);
  }
  // A side or a row count, which TIFF lets be either type: SHORT while it fits in 16 bits,
  // LONG beyond, so that a reader that takes the field's first two bytes whatever its type
  // (as file(1) does) reads it right too.
  void size_entry(std::uint16_t tag, std::uint32_t value) {
    if (value <= UINT16_MAX) {
      short_entry(tag, static_cast<std::uint16_t>(value));
    } else {
      long_entry(tag, value);
    }
  }
  void rational_entry(std::uint16_t tag, std::uint32_t offset) {
    put32(entry(tag, rational, 1), offset);
  }
  void ascii_entry(std::uint16_t tag, const placed_text& text) {
    const std::size_t value = entry(tag, ascii, text.count);
    if (text.count <= 4) {
      std::memcpy(bytes_ + value, text.bytes, text.count - 1);  // zero-filled after the text
    } else {
      put32(value, text.offset);
    }
  }

  const unsigned char* bytes() const { return bytes_; }

 private:
  void put16(std::size_t at, std::uint32_t v) { put_be16(bytes_ + at, v); }
  void put32(std::size_t at, std::uint32_t v) { put_be32(bytes_ + at, v); }
  // Writes the next entry's tag, type and count; gives the offset of its value field.
  std::size_t entry(std::uint16_t tag, field_type type, std::uint32_t count) {
    const std::size_t at = entries_at_;
    put16(at, tag);
    put16(at + 2, type);
    put32(at + 4, count);
    entries_at_ += 12;
    return at + 8;
  }

  unsigned char bytes_[tiff_header_bytes] = {};
  std::size_t entries_at_ = directory_offset + 2;
  std::uint32_t next_value_ = values_offset;
};

// A text field of the record as TIFF's 7-bit ASCII: up to its NUL (it holds at most its size
// less one), every byte outside 0x20 to 0x7E (a control code, DEL, a byte of a UTF-8
// sequence) written as '?', so that a reader that prints the tag puts no escape code on a
// terminal.
template <std::size_t size>
struct ascii_field {
  explicit ascii_field(const char (&field)[size]) {
    length = static_cast<std::size_t>(std::find(field, field + size - 1, '\0') - field);
    std::transform(field, field + length, text, [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte < 0x20 || byte > 0x7E ? '?' : c;
    });
  }
  char text[size] = {};
  std::size_t length = 0;
};

void write_tiff(decoder_state& st, std::FILE* out, std::uint16_t bits) {
  tiff_header header;
  // Behind the directory in this order: the resolutions, then Make, Model and Software.
  const std::uint32_t resolution_x = header.place_rational(72, 1);
  const std::uint32_t resolution_y = header.place_rational(72, 1);
  const ascii_field make_text(st.make);
  const ascii_field model_text(st.model);
  const auto make = header.place_text(make_text.text, make_text.length);
  const auto model = header.place_text(model_text.text, model_text.length);
  const auto program = header.place_text(software, sizeof software - 1);

  const auto width = static_cast<std::uint32_t>(st.width);
  const auto height = static_cast<std::uint32_t>(st.height);
  // The front end has refused an image whose file would pass 32-bit offsets.
  const auto image_bytes = static_cast<std::uint32_t>(st.sample_count() * (bits / 8));
  header.size_entry(256, width);              // ImageWidth
  header.size_entry(257, height);             // ImageLength
  header.short_entry(258, bits);              // BitsPerSample
  header.short_entry(259, 1);                 // Compression: none
  header.short_entry(262, 1);                 // PhotometricInterpretation: black is zero
  header.ascii_entry(271, make);              // Make
  header.ascii_entry(272, model);             // Model
  header.long_entry(273, tiff_header_bytes);  // StripOffsets
  header.short_entry(277, 1);                 // SamplesPerPixel
  header.size_entry(278, height);             // RowsPerStrip: one strip
  header.long_entry(279, image_bytes);        // StripByteCounts
  header.rational_entry(282, resolution_x);   // XResolution
  header.rational_entry(283, resolution_y);   // YResolution
  header.short_entry(296, 2);                 // ResolutionUnit: inch
  header.ascii_entry(305, program);           // Software

  kept_buffer own;
  sample_tables& tables = take_sample_tables(st, own);
  block_output blocks(st, out);
  blocks.put(header.bytes(), tiff_header_bytes);
  if (bits == 8) {
    put_8bit_levels(st, tables, blocks);
  } else {
    put_16bit_levels(st, tables, blocks);
  }
  blocks.finish();
}

}  // namespace

void write_tiff8(decoder_state& st, std::FILE* out) { write_tiff(st, out, 8); }

void write_tiff16(decoder_state& st, std::FILE* out) { write_tiff(st, out, 16); }

}  // namespace tesmor
