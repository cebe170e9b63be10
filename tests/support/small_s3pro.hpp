// Small S3Pro files of two distinct images, for the tests of what a run writes where.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "raf_builder.hpp"

namespace tesmor::fixtures {

inline std::uint16_t green_a(int r, int c) { return static_cast<std::uint16_t>(r * 1000 + c); }
inline std::uint16_t green_b(int r, int c) { return static_cast<std::uint16_t>(60000 - r * 7 - c); }

// Writes an S3Pro file of rows rows of the given green at path, making its folders; returns
// path. The bytes of each image are made once: a test writes the same ones into many folders,
// and a full-size file takes far longer to make than to write.
inline std::filesystem::path s3pro_file(const std::filesystem::path& path,
                                        std::uint16_t (*green)(int, int) = green_a, int rows = 2) {
  static std::map<std::pair<std::uint16_t (*)(int, int), int>, std::vector<std::uint8_t>> made;
  std::vector<std::uint8_t>& bytes = made[{green, rows}];
  if (bytes.empty()) {
    bytes = camera_file(shape_named("FinePix S3Pro"), order::big, green, rows).bytes();
  }
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  write_file(path, bytes);
  return path;
}

// Writes an S3Pro file of rows rows of green_a at path; returns path.
inline std::filesystem::path s3pro_file(const std::filesystem::path& path, int rows) {
  return s3pro_file(path, green_a, rows);
}

}  // namespace tesmor::fixtures
