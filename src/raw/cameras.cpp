#include "raw/cameras.hpp"

#include <climits>
#include <cstring>

namespace tesmor {

const camera* find_camera(const char* model) {
  for (const camera& row : cameras) {
    if (std::strcmp(row.model, model) == 0) return &row;
  }
  return nullptr;
}

std::optional<std::int32_t> raster_height(const camera& row, std::int64_t file_size,
                                          std::int32_t data_offset) {
  std::int64_t set_height = row.set_height;
  // The S3Pro's: one for every half raw row behind the sample position, in 64 bits and
  // truncated toward zero, so that a file shorter than its sample position gives less
  // than 1.
  if (set_height == 0) set_height = (file_size - data_offset) / (s3pro_raw_row_bytes / 2);
  // No rows at all, or more than a 32-bit height can hold.
  if (set_height <= 0 || set_height / 2 > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(set_height / 2);
}

}  // namespace tesmor
