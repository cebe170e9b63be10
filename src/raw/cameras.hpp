// The supported cameras: their raster sizes and sample layouts.
#pragma once

#include <cstdint>
#include <span>

#include "front/decoder_state.hpp"

namespace tesmor {

struct camera {
  const char* model;
  // Twice the raster height. 0 means the height follows from the file size: one row for
  // every two raw rows of 2 x width samples behind the sample data.
  std::int32_t set_height;
  std::int32_t width;
  loader_fn loader;
};

std::span<const camera> camera_table();

// The row whose model equals the text exactly, or null.
const camera* find_camera(const char* model);

}  // namespace tesmor
