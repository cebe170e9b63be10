#include "raw/cameras.hpp"

#include <cstring>

#include "load/loaders.hpp"

namespace tesmor {

namespace {

constexpr camera cameras[] = {
    {"FinePixS2Pro", 2880, 2144, load_s2pro},  // no space after "FinePix": the camera's own text
    {"FinePix S3Pro", 0, 2176, load_s3pro},
    {"FinePix S5000", 2156, 1472, load_interleaved_rows},
    {"FinePix S7000", 3080, 2048, load_interleaved_rows},
    {"FinePix E550", 3080, 2048, load_interleaved_rows},
    {"FinePix F810", 3080, 2048, load_interleaved_rows},
    {"FinePix F700", 2168, 2944, load_interleaved_rows},
    {"FinePix S20Pro", 2168, 2944, load_interleaved_rows},
};

}  // namespace

std::span<const camera> camera_table() { return cameras; }

const camera* find_camera(const char* model) {
  for (const camera& row : cameras) {
    if (std::strcmp(row.model, model) == 0) return &row;
  }
  return nullptr;
}

}  // namespace tesmor
