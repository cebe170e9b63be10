// The headers that the writers put before the samples, written out from the formats' own
// definitions, for the tests to compare the writers' bytes with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bytes.hpp"

namespace tesmor::fixtures {

// Returns the text header of a binary PGM file: "P5", the sides and the largest value, each
// ended by one white-space character.
inline std::string pgm_header(int width, int height, unsigned maxval) {
  return "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
         std::to_string(maxval) + "\n";
}

// Returns the header of a 16-bit greyscale PSD document: signature, version 1, one channel,
// rows, columns, 16 bits, greyscale, three empty sections and raw data.
inline std::string psd_header(std::uint32_t rows, std::uint32_t columns) {
  return byte_layout(order::big)
      .text("8BPS")
      .u16(1)
      .pad_to(12)
      .u16(1)
      .u32(rows)
      .u32(columns)
      .u16(16)
      .u16(1)
      .pad_to(40)
      .str();
}

// Returns the header of a width x height TIFF of 8 or 16 bits whose Make, Model and
// Software are the texts given (their NULs added here). The sides and the rows per strip
// are SHORTs up to 65535 and LONGs beyond.
inline std::string tiff_header(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                               std::string_view make, std::string_view model,
                               std::string_view software) {
  byte_layout b(order::big);
  b.text("MM").u16(42).u32(8).u16(15);
  // Behind the directory, from 194: both resolutions, then the long texts, each at an even
  // offset.
  b.u32_at(194, 72).u32_at(198, 1).u32_at(202, 72).u32_at(206, 1);
  std::size_t next = 210;
  // The value field of a text: the text itself when it takes 4 bytes with its NUL, else
  // its offset.
  const auto text_value = [&](std::string_view text) {
    if (text.size() + 1 <= 4) {
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < 4; ++i) {
        v = v << 8 | (i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0u);
      }
      return v;
    }
    const auto at = static_cast<std::uint32_t>(next);
    b.text_at(next, text);
    next += (text.size() + 2) / 2 * 2;
    return at;
  };
  const std::uint32_t make_value = text_value(make);
  const std::uint32_t model_value = text_value(model);
  const std::uint32_t software_value = text_value(software);

  std::size_t at = 10;
  const auto entry = [&](std::uint32_t tag, std::uint32_t type, std::size_t count,
                         std::uint32_t value) {
    b.u16_at(at, tag).u16_at(at + 2, type).u32_at(at + 4, static_cast<std::uint32_t>(count));
    b.u32_at(at + 8, type == 3 ? value << 16 : value);  // a SHORT in the first two bytes
    at += 12;
  };
  constexpr std::uint32_t ascii = 2, short_type = 3, long_type = 4, rational = 5;
  const auto size_type = [](std::uint32_t value) {
    return value <= 65535 ? short_type : long_type;
  };
  entry(256, size_type(width), 1, width);
  entry(257, size_type(height), 1, height);
  entry(258, short_type, 1, bits);
  entry(259, short_type, 1, 1);
  entry(262, short_type, 1, 1);
  entry(271, ascii, make.size() + 1, make_value);
  entry(272, ascii, model.size() + 1, model_value);
  entry(273, long_type, 1, 512);
  entry(277, short_type, 1, 1);
  entry(278, size_type(height), 1, height);
  entry(279, long_type, 1, width * height * (bits / 8));
  entry(282, rational, 1, 194);
  entry(283, rational, 1, 202);
  entry(296, short_type, 1, 2);
  entry(305, ascii, software.size() + 1, software_value);
  b.u32_at(at, 0);  // no next directory
  return b.pad_to(512).str();
}

}  // namespace tesmor::fixtures
