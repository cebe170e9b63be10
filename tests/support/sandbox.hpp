// What the tests under real limits share: large sparse inputs, small file systems that fill
// up or refuse writes, and the knowledge of whether the build runs under AddressSanitizer,
// which reserves far more address space than any memory limit here allows.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "raf_builder.hpp"
#include "sample_layouts.hpp"

namespace tesmor::fixtures {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address_sanitized = true;
#else
inline constexpr bool address_sanitized = false;
#endif
#else
inline constexpr bool address_sanitized = false;
#endif

// A "FinePix S3Pro" file of exactly size bytes: a real header and directory, then zeros that
// take no disk space. Its raster has a row of 2176 samples for every whole raw row of 8704
// bytes behind the sample position (s3pro_rows).
inline std::uint32_t write_sparse_s3pro(const std::filesystem::path& path, std::uintmax_t size) {
  raf_file f = camera_file(
      shape_named("FinePix S3Pro"), order::big, [](int, int) { return std::uint16_t{0}; }, 0);
  const std::vector<std::uint8_t> bytes = f.bytes();
  write_file(path, bytes);
  std::filesystem::resize_file(path, size);
  // The sample position is the big-endian field at 100 of the header.
  return be32_in(bytes, 100);
}

inline std::uintmax_t s3pro_rows(std::uintmax_t size, std::uint32_t data_offset) {
  return (size - data_offset) / s3pro_raw_row_bytes;
}
// The size of such a file whose raster has rows rows.
inline std::uintmax_t s3pro_size(std::uint32_t data_offset, std::uintmax_t rows) {
  return data_offset + rows * s3pro_raw_row_bytes;
}

// Checks that a large sparse input is left as it was without reading gigabytes of zeros: its
// size, modification time, header and allocated blocks (a write anywhere would allocate
// some) must not change. Inputs of ordinary size are checked byte for byte by
// run_tesmor_keeping.
class sparse_guard {
 public:
  explicit sparse_guard(std::filesystem::path path) : path_(std::move(path)), before_(take()) {}
  ~sparse_guard() {
    const snapshot after = take();
    EXPECT_EQ(after.size, before_.size) << path_;
    EXPECT_EQ(after.blocks, before_.blocks) << path_;
    EXPECT_EQ(after.mtime_ns, before_.mtime_ns) << path_;
    EXPECT_EQ(after.head, before_.head) << path_;
  }
  sparse_guard(const sparse_guard&) = delete;
  sparse_guard& operator=(const sparse_guard&) = delete;

 private:
  struct snapshot {
    long long size = -1, blocks = -1, mtime_ns = -1;
    std::vector<std::uint8_t> head;
  };
  snapshot take() const {
    snapshot s;
    struct stat info;
    if (stat(path_.c_str(), &info) != 0) return s;
    s.size = info.st_size;
    s.blocks = info.st_blocks;
    s.mtime_ns = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (f != nullptr) {
      s.head.resize(65536);
      s.head.resize(std::fread(s.head.data(), 1, s.head.size(), f));
      std::fclose(f);
    }
    return s;
  }
  std::filesystem::path path_;
  snapshot before_;
};

// A tmpfs of the given size mounted on a fresh folder for the test's lifetime. mounted() is
// false where the process may not mount (not root, or a container without the right).
class scoped_tmpfs {
 public:
  explicit scoped_tmpfs(const std::filesystem::path& where, const std::string& options)
      : where_(where) {
    std::filesystem::create_directories(where_);
    mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) reason_ = std::strerror(errno);
  }
  ~scoped_tmpfs() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  scoped_tmpfs(const scoped_tmpfs&) = delete;
  scoped_tmpfs& operator=(const scoped_tmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  // Makes the file system read-only: even root can then create nothing in it.
  bool make_read_only() {
    return mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace tesmor::fixtures
