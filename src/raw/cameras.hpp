// The supported cameras: every fact of their rasters and sample layouts, named once. The
// loaders follow the layout facts; the test files are built from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "front/decoder_state.hpp"
#include "load/loaders.hpp"

namespace tesmor {

struct camera {
  const char* model;  // the whole model text, after the make has been taken off its front
  // Twice the raster height, or 0 for a height that follows from the file (the S3Pro's).
  std::int32_t set_height;
  std::int32_t width;
  loader_fn loader;
};

// The table, in the order in which a model is looked up.
inline constexpr camera cameras[] = {
    {"FinePixS2Pro", 2880, 2144, load_s2pro},  // no space after "FinePix": the camera's own text
    {"FinePix S3Pro", 0, 2176, load_s3pro},
    {"FinePix S5000", 2156, 1472, load_interleaved_rows},
    {"FinePix S7000", 3080, 2048, load_interleaved_rows},
    {"FinePix E550", 3080, 2048, load_interleaved_rows},
    {"FinePix F810", 3080, 2048, load_interleaved_rows},
    {"FinePix F700", 2168, 2944, load_interleaved_rows},
    {"FinePix S20Pro", 2168, 2944, load_interleaved_rows},
};

// The row whose model equals the text exactly, or null.
const camera* find_camera(const char* model);

// The raster height of a file of this camera, from the file's size and sample position, or
// nothing when such a file holds no raster: the set height halved, or for the S3Pro the
// whole raw rows behind the sample position.
std::optional<std::int32_t> raster_height(const camera& row, std::int64_t file_size,
                                          std::int32_t data_offset);

// The row of a model that is in the table.
constexpr const camera& camera_named(std::string_view model) {
  for (const camera& row : cameras) {
    if (model == row.model) return row;
  }
  throw "no such camera";  // a compile-time error where it is used in a constant expression
}

// The S2Pro: raw rows of s2pro_raw_row_samples after a gap behind the sample position; raw
// row r is raster column width - 1 - r, its odd samples going down the rows.
inline constexpr std::int64_t s2pro_gap_bytes = 141376;
inline constexpr std::size_t s2pro_raw_row_samples = 2944;
// The S3Pro: a raw row holds two samples for every raster column, of which the odd one is
// green; the odd samples of raw row r form raster row r.
inline constexpr std::int32_t s3pro_samples_per_column = 2;
inline constexpr std::int64_t s3pro_raw_row_bytes =
    std::int64_t{2} * s3pro_samples_per_column * camera_named("FinePix S3Pro").width;
// The interleaved rows of the others: raw rows of width samples, of which the odd-numbered
// ones are the raster rows.

}  // namespace tesmor
