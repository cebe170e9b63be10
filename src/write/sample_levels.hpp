// The sample bytes that every writer puts behind its header, so that a TIFF holds exactly the
// samples of the PGM of its depth and a PSD those of the 16-bit PGM.
#pragma once

#include "front/base/decoder_state.hpp"
#include "write/block_output.hpp"
#include "write/level_table.hpp"
#include "write/scale.hpp"
#include "write/white_level.hpp"

namespace tesmor {

// The tables behind the sample bytes. Together they pass what a small stack holds (a
// thread's may have 128 KiB), so they live in the record's writer memory.
struct sample_tables {
  scale_table scale;          // the 16-bit levels
  level_table levels;         // the 8-bit levels
  white_level_counts counts;  // the 8-bit white level
};

// Returns the file's tables in the record's writer memory, or in own when the record lends
// none; their contents are left to the put functions. A writer takes them before anything of
// its file goes out, so that a failed allocation, reported in main() and abandoning the file,
// leaves no part of an image on a stream.
sample_tables& take_sample_tables(decoder_state& st, kept_buffer& own);

// Every sample's 8-bit level against the raster's white level, one byte each.
void put_8bit_levels(const decoder_state& st, sample_tables& tables, block_output& blocks);
// Every sample times brightness, two bytes each, most significant first; for a file written as
// it loads (decoder_state::written_as_loaded), the loader runs here and each band goes out
// as it is loaded.
void put_16bit_levels(decoder_state& st, sample_tables& tables, block_output& blocks);

}  // namespace tesmor
