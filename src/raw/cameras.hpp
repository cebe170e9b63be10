// The supported cameras: every fact of their rasters, named once, and the loader of each;
// the sizes of the sample layouts come from the loaders' side (load/layouts.hpp). The test
// files are built from both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "front/base/decoder_state.hpp"
#include "load/layouts.hpp"
#include "load/loaders.hpp"

namespace tesmor {

struct camera {
  const char* model;  // the whole model text, after the make has been taken off its front
  // Twice the raster height, written 2 * height, or 0 for a height that follows from the file
  // (the S3Pro's).
  std::int32_t set_height;
  std::int32_t width;
  loader_fn loader;
};

// The table, in the order in which a model is looked up.
inline constexpr camera cameras[] = {
    {"FinePixS2Pro", 2 * 1440, 2144,
     load_s2pro},  // no space after "FinePix": the camera's own text
    {"FinePix S3Pro", 0, s3pro_width, load_s3pro},
    {"FinePix S5000", 2 * 1078, 1472, load_interleaved_rows},
    {"FinePix S7000", 2 * 1540, 2048, load_interleaved_rows},
    {"FinePix E550", 2 * 1540, 2048, load_interleaved_rows},
    {"FinePix F810", 2 * 1540, 2048, load_interleaved_rows},
    {"FinePix F700", 2 * 1084, 2944, load_interleaved_rows},
    {"FinePix S20Pro", 2 * 1084, 2944, load_interleaved_rows},
};

// Returns the row whose model equals the text exactly, or null.
const camera* find_camera(const char* model);

// Returns the raster height of a file of this camera, from the file's size and sample position, or
// nothing when such a file holds no raster: the set height halved, or for the S3Pro the
// whole raw rows behind the sample position.
std::optional<std::int32_t> raster_height(const camera& row, std::int64_t file_size,
                                          std::int32_t data_offset);

// Returns the row of a model that is in the table.
constexpr const camera& camera_named(std::string_view model) {
  for (const camera& row : cameras) {
    if (model == row.model) return row;
  }
  throw "no such camera";  // a compile-time error where it is used in a constant expression
}

// The loaders size their buffers by the layouts, so the rows of their cameras must fit: S2Pro
// raster row i takes sample 2 i + 1 of every raw row, and an S3Pro raw row holds
// s3pro_samples_per_column samples for each of s3pro_width columns.
static_assert(std::cmp_less_equal(camera_named("FinePixS2Pro").set_height, s2pro_raw_row_samples));
static_assert(camera_named("FinePix S3Pro").width == s3pro_width);

}  // namespace tesmor
