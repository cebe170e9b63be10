// The sample bytes of the PGM writers, which the TIFF writers share, so that a TIFF holds
// exactly the samples of the PGM of its depth.
#pragma once

#include "front/base/decoder_state.hpp"
#include "write/block_output.hpp"

namespace tesmor {

// Every sample's 8-bit level against the raster's white level, one byte each.
void put_8bit_levels(const decoder_state& st, block_output& blocks);
// Every sample times brightness, two bytes each, most significant first.
void put_16bit_levels(const decoder_state& st, block_output& blocks);

}  // namespace tesmor
