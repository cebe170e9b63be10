// The output writers. Each writes the whole raster to an open stream through write_output and
// leaves the stream open; the caller learns of a failed write from output_failure
// (front/base/stream_output.hpp). The stream must have no buffer of its own: the writers hand it
// whole blocks aligned to the start of the output, which a stream buffer would only split and
// copy. prepare_output_stream gives a stream that form before anything is written to it. A
// writer takes all its memory before its first byte goes out: a file that finds none leaves
// nothing on the stream.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>

#include "front/base/decoder_state.hpp"

namespace tesmor {

// 8-bit PGM: automatic white level and the BT.709 curve.
void write_pgm8(decoder_state& st, std::FILE* out);
// 16-bit PGM: every sample times brightness, most significant byte first.
void write_pgm16(decoder_state& st, std::FILE* out);
// 16-bit greyscale Photoshop document, scaled like the 16-bit PGM.
void write_psd(decoder_state& st, std::FILE* out);
// Greyscale TIFF holding exactly the samples of the 8-bit PGM.
void write_tiff8(decoder_state& st, std::FILE* out);
// Greyscale TIFF holding exactly the samples of the 16-bit PGM.
void write_tiff16(decoder_state& st, std::FILE* out);
// The most rows and the most columns that a Photoshop document can have; readers refuse a
// larger one. The PGM formats hold any size.
constexpr std::int32_t psd_max_side = 30000;
constexpr std::uint32_t psd_header_bytes = 40;  // no mode data, resources or layers
// A TIFF file's offsets are 32-bit; its image starts at a fixed offset behind the directory.
constexpr std::uint64_t tiff_max_file_bytes = UINT32_MAX;
constexpr std::uint32_t tiff_header_bytes = 512;
constexpr std::int32_t no_side_limit = INT32_MAX;
constexpr std::uint64_t no_size_limit = UINT64_MAX;

// Returns the number of decimal digits of v, which is not negative.
constexpr std::uint32_t decimal_digits(std::int32_t v) {
  std::uint32_t digits = 1;
  for (; v >= 10; v /= 10) ++digits;
  return digits;
}
// Returns the length of the text header "P5\n<width> <height>\n<maxval>\n" of a PGM file
// whose largest value has maxval_digits digits (3 for 255, 5 for 65535).
template <std::uint32_t maxval_digits>
constexpr std::uint32_t pgm_header_bytes(std::int32_t width, std::int32_t height) {
  return 3 + decimal_digits(width) + 1 + decimal_digits(height) + 1 + maxval_digits + 1;
}
// Returns the length of a PSD document's header, the same for every size.
constexpr std::uint32_t psd_header_bytes_of(std::int32_t, std::int32_t) { return psd_header_bytes; }
// Returns the length of a TIFF file's bytes before its image, the same for every size.
constexpr std::uint32_t tiff_header_bytes_of(std::int32_t, std::int32_t) {
  return tiff_header_bytes;
}

// A writer as the command line offers it, with what its format can hold. An image with a
// side above max_side, or whose file (its header, then bytes_per_sample for every sample)
// would pass max_file_bytes, is refused before anything is allocated or opened.
struct writer_option {
  char letter;  // the option: -2, -3, -4; -T picks the letter's TIFF row where it has one
  writer_fn writer;
  const char* extension;  // of the output's name
  const char* format;     // as the size-limit message names the format
  std::int32_t max_side;
  std::uint64_t max_file_bytes;
  // Returns the length of the bytes before the samples of an image of these sides.
  std::uint32_t (*header_bytes)(std::int32_t width, std::int32_t height);
  std::uint32_t bytes_per_sample;
  bool tiff = false;  // the row that -T picks for its letter
};

// Every writer; the first is the default.
inline constexpr writer_option writer_options[] = {
    {'2', write_pgm8, ".pgm", "a PGM file", no_side_limit, no_size_limit, pgm_header_bytes<3>, 1},
    {'3', write_psd, ".psd", "a PSD document", psd_max_side, no_size_limit, psd_header_bytes_of, 2},
    {'4', write_pgm16, ".pgm", "a PGM file", no_side_limit, no_size_limit, pgm_header_bytes<5>, 2},
    {'2', write_tiff8, ".tif", "a TIFF file", no_side_limit, tiff_max_file_bytes,
     tiff_header_bytes_of, 1, true},
    {'4', write_tiff16, ".tif", "a TIFF file", no_side_limit, tiff_max_file_bytes,
     tiff_header_bytes_of, 2, true},
};

// Returns the row of the letter, its TIFF row when tiff is asked for and the letter has one;
// null for a letter that is no writer option.
constexpr const writer_option* writer_option_for(char letter, bool tiff) {
  const writer_option* found = nullptr;
  for (const writer_option& option : writer_options) {
    if (option.letter != letter) continue;
    if (option.tiff == tiff) return &option;
    if (!option.tiff) found = &option;
  }
  return found;
}

// Returns whether an image of these sides fits the format of the option.
constexpr bool fits(const writer_option& option, std::int32_t width, std::int32_t height) {
  if (width > option.max_side || height > option.max_side) return false;
  const std::uint64_t samples =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  return samples <=
         (option.max_file_bytes - option.header_bytes(width, height)) / option.bytes_per_sample;
}

// Returns the length of the file that the option's writer gives an image of these sides.
constexpr std::uint64_t file_bytes(const writer_option& option, std::int32_t width,
                                   std::int32_t height) {
  return option.header_bytes(width, height) + std::uint64_t{option.bytes_per_sample} *
                                                  static_cast<std::uint64_t>(width) *
                                                  static_cast<std::uint64_t>(height);
}

inline void prepare_output_stream(std::FILE* out) { std::setvbuf(out, nullptr, _IONBF, 0); }

}  // namespace tesmor
