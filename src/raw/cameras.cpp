#include "raw/cameras.hpp"

#include <algorithm>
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
  std::int64_t height = row.set_height / 2;
  if (row.set_height == 0) {
    // The S3Pro's: one row for every whole raw row that the file holds behind the sample
    // position, in 64 bits. A position before the start of the file holds none.
    const std::int64_t behind =
        data_offset < 0 ? 0 : std::max<std::int64_t>(0, file_size - data_offset);
    height = behind / s3pro_raw_row_bytes;
  }
  // No rows at all, or more than a 32-bit height can hold.
  if (height <= 0 || height > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(height);
}

}  // namespace tesmor
