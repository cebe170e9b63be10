// Walks the TIFF directory chain of the embedded preview for the camera's make and model.
#pragma once

#include <cstdint>

#include "front/base/decoder_state.hpp"

namespace tesmor {

// Bounds that keep a damaged or hostile chain from running forever.
struct scan_limits {
  // A chain longer than any real file has (they carry two or three directories) is
  // treated as damaged; together with the visited set this ends every loop.
  static constexpr int max_directories = 65536;
  // Entries read in one scan, over all directories. Real files carry a few dozen; without
  // this bound a 1 MiB file of overlapping directories that each claim 65535 entries keeps
  // identification busy for minutes.
  static constexpr std::int64_t max_entries = std::int64_t{1} << 20;
};

constexpr std::uint16_t make_tag = 271;
constexpr std::uint16_t model_tag = 272;

// The work that one scan did, which the limits bound: the directories it entered and the
// entries it read.
struct scan_work {
  int directories = 0;
  std::int64_t entries = 0;
};

// Reads the TIFF header at base (a position in the file): sets byte_order, and fills make
// and model from the Make and Model tags of the directories in the chain. Returns its work.
scan_work scan_tiff_directory(decoder_state& st, std::int64_t base);

}  // namespace tesmor
