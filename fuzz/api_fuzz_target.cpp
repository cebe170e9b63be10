// The fuzz target of the library: the input bytes are a raw file in memory, which is
// identified and read through the C API and encoded in the format that the last byte picks,
// at a brightness that the same byte picks now and then. Whatever the bytes, every call must
// return a status of the header with a message, identification must agree with the read, and
// an encoding must have the length that the format's row of writer_options gives.
#include <tesmor/tesmor.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "write/writers.hpp"

namespace {

float brightness_for(std::uint8_t pick) {
  switch ((pick >> 3) & 7) {
    case 1: return 0.0f;
    case 2: return std::numeric_limits<float>::infinity();
    case 3: return std::numeric_limits<float>::quiet_NaN();
    case 4: return 0.5f;
    case 5: return 3.0e38f;
    default: return 1.0f;
  }
}

void check(bool holds) {
  if (!holds) std::abort();
}

// A failure names itself: a known status, and a message.
void check_failure(tesmor_status status, const tesmor_error& error) {
  check(status == error.status);
  check(status > TESMOR_OK && status <= TESMOR_BAD_ARGUMENT);
  check(std::strlen(error.message) > 0 && std::strlen(error.message) < sizeof error.message);
  check((status == TESMOR_SYSTEM_ERROR) == (error.system_error != 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
  const auto format = static_cast<tesmor_format>(pick % std::size(tesmor::writer_options));

  tesmor_image identified;
  tesmor_error error;
  const tesmor_status identify_status = tesmor_identify_memory(data, size, &identified, &error);
  if (identify_status != TESMOR_OK) check_failure(identify_status, error);
  check(identified.samples == nullptr);

  tesmor_image image;
  const tesmor_status status = tesmor_read_memory(data, size, &image, &error);
  if (status != TESMOR_OK) check_failure(status, error);
  // A file that identifies reads, at most short; one that does not gives the same refusal.
  if (identify_status != TESMOR_OK) {
    check(status == identify_status && image.samples == nullptr);
    return 0;
  }
  check(image.samples != nullptr);
  check((status == TESMOR_OK) == (image.short_file == 0));
  check(std::memcmp(identified.make, image.make, sizeof image.make) == 0 &&
        std::memcmp(identified.model, image.model, sizeof image.model) == 0 &&
        identified.width == image.width && identified.height == image.height);

  unsigned char* encoded = nullptr;
  std::size_t encoded_size = 0;
  const tesmor_status encoded_status =
      tesmor_encode(&image, format, brightness_for(pick), &encoded, &encoded_size, &error);
  const tesmor::writer_option& row = tesmor::writer_options[format];
  if (encoded_status == TESMOR_OK) {
    check(encoded_size == tesmor::file_bytes(row, image.width, image.height));
  } else {
    check_failure(encoded_status, error);
    check(encoded == nullptr && encoded_size == 0);
  }
  tesmor_buffer_free(encoded);
  tesmor_image_free(&image);
  check(image.samples == nullptr);
  return 0;
}
