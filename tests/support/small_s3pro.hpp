// Two-row S3Pro files of two distinct images, for the tests of what a run writes where.
#pragma once

#include <cstdint>
#include <filesystem>

#include "raf_builder.hpp"

namespace tesmor::fixtures {

inline std::uint16_t green_a(int r, int c) { return static_cast<std::uint16_t>(r * 1000 + c); }
inline std::uint16_t green_b(int r, int c) { return static_cast<std::uint16_t>(60000 - r * 7 - c); }

// Writes a two-row S3Pro file of the given green at path, making its folders; returns path.
inline std::filesystem::path s3pro_file(const std::filesystem::path& path,
                                        std::uint16_t (*green)(int, int) = green_a) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  write_file(path, camera_file(shape_named("FinePix S3Pro"), order::big, green, 2).bytes());
  return path;
}

}  // namespace tesmor::fixtures
