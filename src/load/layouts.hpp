// The sizes that the sample layouts fix, on the loaders' side: the loaders size their reads
// and buffers by them, and the camera table (raw/cameras.hpp) builds its rows from them and
// asserts that its S2Pro and S3Pro rows fit their loaders.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesmor {

// The S2Pro: raw rows of s2pro_raw_row_samples after a gap behind the sample position; raw
// row r is raster column width - 1 - r, its odd samples going down the rows.
inline constexpr std::int64_t s2pro_gap_bytes = 141376;
inline constexpr std::size_t s2pro_raw_row_samples = 2944;

// The S3Pro: a raw row holds two samples for every raster column, of which the odd one is
// green; the odd samples of raw row r form raster row r.
inline constexpr std::int32_t s3pro_width = 2176;
inline constexpr std::int32_t s3pro_samples_per_column = 2;
inline constexpr std::int64_t s3pro_raw_row_bytes =
    std::int64_t{2} * s3pro_samples_per_column * s3pro_width;

}  // namespace tesmor
