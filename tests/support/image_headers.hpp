// The headers that the writers put before the samples, written out from the formats' own
// definitions, for the tests to compare the writers' bytes with.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace tesmor::fixtures
